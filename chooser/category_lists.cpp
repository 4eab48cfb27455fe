#include "chooser/category_lists.h"

#include "model/question_record.h"

namespace tamsel::pick_a_quiz {

namespace {

int category_total()
{
    return qBound(0, static_cast<int>(category_table.count), kMaxCategories);
}

void move_items(QStringList& source, QStringList& target, const QList<bool>& selected)
{
    QList<bool> flags = selected;
    qsizetype k = 0;
    while (k < source.size()) {
        if (k < flags.size() && flags[k]) {
            target.append(source[k]);
            source.removeAt(k);
            flags.removeAt(k);
        } else {
            ++k;
        }
    }
}

}  // namespace

category_lists fill_all_categories()
{
    category_lists lists;
    for (int i = 1; i <= category_total(); ++i)
        lists.to_ask.append(category_table.names[i]);
    return lists;
}

void add_the_cats(category_lists& lists, const QList<bool>& selected_not_to_ask)
{
    move_items(lists.not_to_ask, lists.to_ask, selected_not_to_ask);
}

void remove_the_cats(category_lists& lists, const QList<bool>& selected_to_ask)
{
    move_items(lists.to_ask, lists.not_to_ask, selected_to_ask);
}

void add_all_cats(category_lists& lists)
{
    lists.to_ask.append(lists.not_to_ask);
    lists.not_to_ask.clear();
}

void remove_all_cats(category_lists& lists)
{
    lists.not_to_ask.append(lists.to_ask);
    lists.to_ask.clear();
}

void choose_categories(const QStringList& to_ask)
{
    for (int i = 1; i <= 50; ++i)
        category_table.chosen[i] = 0;
    for (const QString& item : to_ask) {
        const QString wanted = item.trimmed().toLower();
        for (int i = 1; i <= category_total(); ++i)
            if (category_table.names[i].trimmed().toLower() == wanted)
                category_table.chosen[i] = -1;
    }
}

}  // namespace tamsel::pick_a_quiz
