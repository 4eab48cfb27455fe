#pragma once
// Click objects of the question and answer pages. A link of a page (the
// exhibit links "Exhibit1".."Exhibit3") runs a public method of the window
// that shows the page, by name, with one text argument. The browser side
// reports a click as (page number, element id); a click that comes from a
// page that has since been replaced does nothing.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace tamsel {

class clsHTMLEvent {
public:
    // Target window, the name of one of its invokable methods taking a
    // QString, and the argument. Calling it again replaces all three.
    void Event_Details(QObject* CallObject, const QString& CallMethod, const QString& CallArg);
    // Calls the method by name with the argument; its result is dropped.
    // False, and nothing happens, when there is no target (never set up, or
    // the window is gone) or the target has no such method.
    bool HTML_Event() const;

private:
    QPointer<QObject> target_;
    QString method_;
    QString argument_;
};

// The click objects of the page a browser currently holds.
class page_click_objects {
public:
    // A new page replaces the document: the previous page's objects go.
    // Returns the new page's number, which the page's clicks report.
    int new_page();
    int page() const { return page_; }
    void attach(const QString& element_id, const clsHTMLEvent& handler);
    // The exhibit links present in html ("Exhibit1".."Exhibit3"), each with
    // an object calling target's method with "1", "2" or "3". Returns the
    // numbers attached.
    QList<int> attach_exhibit_links(const QString& html, QObject* target, const QString& method);
    // A click reported by the browser. False (nothing run) for a replaced
    // page, an element without an object, or a call that failed.
    bool click(int page, const QString& element_id) const;
    int size() const { return int(objects_.size()); }

private:
    int page_ = 0;
    QHash<QString, clsHTMLEvent> objects_;
};

// The exhibit links a page holds (ids "Exhibit1".."Exhibit3"), by number.
QList<int> exhibit_link_numbers(const QString& html);

// What an exhibit link of either page opens: the data folder's file named
// by exhibits(n) of current_question (found without regard to case), for
// which_clicked "1", "2" or "3"; nullopt for anything else or an empty slot.
std::optional<QString> exhibit_link_file(const QString& which_clicked);

}  // namespace tamsel
