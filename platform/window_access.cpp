#include "platform/window_access.h"

#include "platform/window_registry.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace tamsel::ui {

namespace {

telling_observer& observer()
{
    static telling_observer seen;
    return seen;
}

// Someone hears of the keyboard's moves: a screen reader, or an observer.
bool told_to_anyone()
{
    return QAccessible::isActive() || observer();
}

void tell(QAccessibleEvent& event)
{
    if (observer())
        observer()(event);
    QAccessible::updateAccessibility(&event);
}

// True when the sub-window is the one a screen reader should follow: the
// area's current child window, on screen, in the active frame.
bool is_active_child(const QMdiSubWindow* sub)
{
    const QMdiArea* area = sub->mdiArea();
    return area && area->currentSubWindow() == sub && sub->isVisible() && sub->window()->isActiveWindow();
}

// A program window that is a window of the desktop: the frame and the
// top-level windows. A child window (inside its QMdiSubWindow) stays a pane.
class desktop_window_face final : public QAccessibleWidget {
public:
    explicit desktop_window_face(QWidget* window) : QAccessibleWidget(window, QAccessible::Client) {}

    QAccessible::Role role() const override
    {
        const QWidget* w = widget();
        return w->isWindow() && w->windowType() != Qt::SplashScreen ? QAccessible::Window : QAccessible::Client;
    }
};

// A child window's QMdiSubWindow: a window named by its title, holding the
// child window, active while it has the keyboard. The buttons of its title
// bar are not offered (the system menu and the keyboard reach them).
class child_window_face final : public QAccessibleWidget {
public:
    explicit child_window_face(QMdiSubWindow* sub) : QAccessibleWidget(sub, QAccessible::Window) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name)
            return QAccessibleWidget::text(kind);
        QString title = sub()->windowTitle();
        return title.remove(QStringLiteral("[*]"));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const QMdiSubWindow* window = sub();
        if (!window->isMaximized()) {
            state.movable = true;
            state.sizeable = true;
        }
        if (const QMdiArea* area = window->mdiArea())
            if (!area->viewport()->rect().intersects(window->geometry()))
                state.offscreen = true;
        state.active = is_active_child(window);
        return state;
    }

    int childCount() const override { return sub()->widget() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        QWidget* inside = sub()->widget();
        return index == 0 && inside ? QAccessible::queryAccessibleInterface(inside) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && sub()->widget() && child->object() == sub()->widget() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* inside = child(0);
        return inside && inside->rect().contains(x, y) ? inside : nullptr;
    }

private:
    QMdiSubWindow* sub() const { return static_cast<QMdiSubWindow*>(widget()); }
};

// What a stand-in of a control says: its text and nothing else (a filler,
// whose kind a screen reader does not say), where the control is, focused
// while the control is. It is a child of the control's parent that is never
// shown, so that a screen reader finds it in its parent (one it does not
// find there it takes for gone and does not say).
class stand_in final : public QWidget {
    Q_OBJECT
public:
    stand_in(QWidget* control, const QString& text) : QWidget(control->parentWidget()), control_(control), text_(text)
    {
        setObjectName(QStringLiteral("stand_in"));
        setFocusPolicy(Qt::NoFocus);
        hide();
    }
    QWidget* control() const { return control_; }
    const QString& text() const { return text_; }

private:
    QPointer<QWidget> control_;
    QString text_;
};

class stand_in_face final : public QAccessibleObject {
public:
    explicit stand_in_face(stand_in* told) : QAccessibleObject(told) {}

    QAccessible::Role role() const override { return QAccessible::Client; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? told()->text() : QString();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.focused = told()->control() && told()->control()->hasFocus();
        return state;
    }
    QRect rect() const override
    {
        const QWidget* control = told()->control();
        return control ? QRect(control->mapToGlobal(QPoint(0, 0)), control->size()) : QRect();
    }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(told()->parentWidget());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

private:
    stand_in* told() const { return static_cast<stand_in*>(object()); }
};

QAccessibleInterface* window_face_factory(const QString& class_name, QObject* object)
{
    // Asked for the most derived class first: a window class with a face of
    // its own keeps it.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (class_name == QLatin1String(stand_in::staticMetaObject.className()))
        return new stand_in_face(static_cast<stand_in*>(object));
    if (class_name == QLatin1String(child_frame::staticMetaObject.className()))
        return new child_window_face(static_cast<QMdiSubWindow*>(object));
    if (class_name == QLatin1String(managed_window::staticMetaObject.className()))
        return new desktop_window_face(static_cast<QWidget*>(object));
    return nullptr;
}

class current_line_teller final : public QObject {
public:
    explicit current_line_teller(QAbstractItemView* list) : QObject(list), list_(list)
    {
        setObjectName(QStringLiteral("current_line_teller"));
        list->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == list_ && event->type() == QEvent::FocusIn) {
            QTimer::singleShot(0, this, [this] {
                const QModelIndex line = list_->currentIndex();
                if (list_->hasFocus() && line.isValid())
                    tell_keyboard_on(list_, line.row());
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView* list_;
};

void tell_active(QMdiSubWindow* sub)
{
    QAccessible::State changed;
    changed.active = true;
    QAccessibleStateChangeEvent event(sub, changed);
    tell(event);
}

// Keeps assistive technology told of the area's active child window: the one
// told last is told it is no more, then the new one that it is.
class active_child_follower final : public QObject {
public:
    explicit active_child_follower(QMdiArea* area) : QObject(area), area_(area)
    {
        setObjectName(QStringLiteral("active_child_follower"));
        connect(area, &QMdiArea::subWindowActivated, this, [this] { update(); });
        area->window()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched != area_->window()) {
            seen_.removeAll(static_cast<QMdiSubWindow*>(watched));
            watched->removeEventFilter(this);
            return QObject::eventFilter(watched, event);
        }
        // The frame's own activation is told by the toolkit as the event is
        // handled; its child window's comes after it.
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
            update();
        return QObject::eventFilter(watched, event);
    }

private:
    void update()
    {
        QMdiSubWindow* now = nullptr;
        if (QMdiSubWindow* current = area_ ? area_->currentSubWindow() : nullptr)
            if (is_active_child(current))
                now = current;
        if (now == told_ || !told_to_anyone()) {
            told_ = now;
            return;
        }
        QPointer<QMdiSubWindow> before = told_;
        told_ = now;
        if (before)
            tell_active(before);
        if (!now)
            return;
        tell_active(now);
        // A window that comes back (from a box, dialog or window in front
        // of it) is told where its keyboard is; a window shown, the first
        // time or again, has its keyboard told by the toolkit.
        seen_.removeIf([](const QPointer<QMdiSubWindow>& gone) { return gone.isNull(); });
        if (!seen_.contains(now)) {
            seen_.append(now);
            now->installEventFilter(this);
            return;
        }
        QPointer<QMdiSubWindow> back = now;
        QTimer::singleShot(kRetellKeyboardMs, now, [back] {
            if (back && is_active_child(back) && told_to_anyone())
                tell_keyboard_in(back);
        });
    }

    // The control with the keyboard inside the window, down to the part of
    // it that has the keyboard (an answer inside a page).
    static void tell_keyboard_in(QMdiSubWindow* window)
    {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !window->isAncestorOf(focus))
            return;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(focus);
        for (int depth = 0; face && depth < 64; ++depth) {
            QAccessibleInterface* inner = face->focusChild();
            if (!inner || inner == face)
                break;
            face = inner;
        }
        if (!face)
            return;
        QAccessibleEvent event(face, QAccessible::Focus);
        tell(event);
    }

    QPointer<QMdiArea> area_;
    QPointer<QMdiSubWindow> told_;
    QList<QPointer<QMdiSubWindow>> seen_;  // the child windows told active since they were shown
};

}  // namespace

child_frame::child_frame(QWidget* window, Qt::WindowFlags flags) : QMdiSubWindow(nullptr, flags)
{
    setWidget(window);
}

bool child_frame::focusNextPrevChild(bool next)
{
    // Where the Tab order wraps round the child window's end, the toolkit's
    // sub-window takes the focus itself, then hands it on to its first
    // (Shift+Tab: its last) control: the keyboard ends up on the right
    // control, but assistive technology hears the frame focused last and
    // says the window instead of the control. For this one move the frame
    // is no stop of the Tab order, so the order wraps straight round. It
    // stays one everywhere else: a frame made active with no control to go
    // back to takes the focus and gives it to the control it had last.
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(Qt::ClickFocus);
    const QPointer<child_frame> alive(this);
    const bool moved = QMdiSubWindow::focusNextPrevChild(next);
    if (alive)
        setFocusPolicy(policy);
    return moved;
}

void install_window_faces()
{
    QAccessible::installFactory(window_face_factory);
}

void follow_active_child(QMdiArea* area)
{
    if (area && !area->findChild<QObject*>(QStringLiteral("active_child_follower"), Qt::FindDirectChildrenOnly))
        new active_child_follower(area);
}

void tell_current_line_on_focus(QAbstractItemView* list)
{
    if (list && !list->findChild<QObject*>(QStringLiteral("current_line_teller"), Qt::FindDirectChildrenOnly))
        new current_line_teller(list);
}

void observe_tellings(telling_observer seen)
{
    observer() = std::move(seen);
}

void tell_keyboard_on(QObject* where, int child)
{
    if (!told_to_anyone())
        return;
    QAccessibleEvent event(where, QAccessible::Focus);
    if (child >= 0)
        event.setChild(child);
    tell(event);
}

void tell_keyboard_on_as(QWidget* control, const QString& what)
{
    if (!control || !control->parentWidget() || !told_to_anyone())
        return;
    for (stand_in* before : control->parentWidget()->findChildren<stand_in*>(Qt::FindDirectChildrenOnly))
        if (before->control() == control || !before->control())
            before->deleteLater();
    tell_keyboard_on(new stand_in(control, what));
}

}  // namespace tamsel::ui

#include "window_access.moc"
