#pragma once
// The two category lists of the chooser ("Categories to Ask:" and
// "Categories NOT to Ask:"), their moves, and the marking of the categories
// chosen for a category start. The lists hold category names exactly as the
// bank names them.

#include <QList>
#include <QStringList>

namespace tamsel::pick_a_quiz {

struct category_lists {
    QStringList to_ask;
    QStringList not_to_ask;
};

// The ordinary filling (every activation of the chooser for a test that is
// not two-part): names 1..count in category order, also those without a
// question, all to be asked.
category_lists fill_all_categories();

// Moves the selected items of one list to the end of the other, keeping
// their order. selected[k] tells whether item k is selected; missing flags
// count as not selected.
void add_the_cats(category_lists& lists, const QList<bool>& selected_not_to_ask);  // "<"
void remove_the_cats(category_lists& lists, const QList<bool>& selected_to_ask);   // ">"
void add_all_cats(category_lists& lists);     // "<<"
void remove_all_cats(category_lists& lists);  // ">>"

// The category choice of a category start: chosen(1..50) = 0, then every
// category 1..count whose name, trimmed and lower-cased, equals an item of
// the list (trimmed, lower-cased) is chosen (-1). Two categories of the same
// name are both chosen; categories 51..150 keep their marks.
void choose_categories(const QStringList& to_ask);

}  // namespace tamsel::pick_a_quiz
