#include "platform/window_registry.h"

#include "platform/window_access.h"
#include "platform/window_tools.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace tamsel::ui {

QRect twips_rect(int left, int top, int width, int height)
{
    return {twips(left), twips(top), twips(width), twips(height)};
}

managed_window::managed_window(window_registry& windows, QWidget* parent)
    : QWidget(parent), windows_(windows)
{
}

managed_window::~managed_window() = default;

Qt::WindowFlags managed_window::child_window_flags() const
{
    return Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
           | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
}

void managed_window::closeEvent(QCloseEvent* event)
{
    // A close that the registry did not start comes from the close box (or a
    // close request of close_windows_titled): it becomes an unload that
    // QueryUnload may refuse. The registry hides and destroys the window
    // itself, so the event is never passed on.
    event->ignore();
    if (closing_by_registry_ || unloaded_)
        return;
    windows_.window_closed_by_user(this);
}

void managed_window::keyPressEvent(QKeyEvent* event)
{
    if (press_for_enter(this, *event) || press_for_escape(cancel_button(), *event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool managed_window::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && isWindow() && !unloaded_)
        form_activate();
    return QWidget::event(event);
}

window_registry::window_registry(QObject* parent) : QObject(parent)
{
    install_window_faces();
}

void window_registry::track_focus()
{
    // The application object may come after the registry.
    if (focus_tracked_)
        return;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        connect(app, &QApplication::focusChanged, this, &window_registry::on_focus_changed);
        focus_tracked_ = true;
    }
}

void window_registry::on_focus_changed(QWidget*, QWidget* now)
{
    if (!now)
        return;
    for (auto& e : entries_)
        if (e.window && e.window->isAncestorOf(now))
            e.last_focus = now;
}

window_registry::~window_registry()
{
    destroy_windows();
}

void window_registry::destroy_windows()
{
    // Sub-windows first, then the frame and the top-level windows, newest
    // first; then the deletions asked for by unloads.
    std::vector<QPointer<QWidget>> subs;
    std::vector<QPointer<QWidget>> tops;
    for (auto& e : entries_) {
        if (!e.window)
            continue;
        e.window->unloaded_ = true;
        if (e.sub)
            subs.emplace_back(e.sub.data());
        else
            tops.emplace_back(e.window.data());
    }
    entries_.clear();
    for (auto& sub : subs)
        delete sub.data();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        delete it->data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void window_registry::add(const QString& name, placement where, factory make)
{
    kinds_[name] = kind{where, std::move(make)};
    if (where == placement::frame)
        frame_name_ = name;
}

bool window_registry::knows(const QString& name) const
{
    return kinds_.count(name) != 0;
}

window_registry::entry* window_registry::entry_of(const QString& name)
{
    for (auto& e : entries_)
        if (e.name == name && e.window && !e.window->unloaded_)
            return &e;
    return nullptr;
}

const window_registry::entry* window_registry::entry_of(const QString& name) const
{
    for (const auto& e : entries_)
        if (e.name == name && e.window && !e.window->unloaded_)
            return &e;
    return nullptr;
}

managed_window* window_registry::find(const QString& name) const
{
    const entry* e = entry_of(name);
    return e ? e->window.data() : nullptr;
}

bool window_registry::is_loading(const QString& name) const
{
    const entry* e = entry_of(name);
    return e && e->loading;
}

bool window_registry::is_shown(const QString& name) const
{
    const entry* e = entry_of(name);
    if (!e)
        return false;
    if (e->sub)
        return !e->sub->isHidden() && !e->window->isHidden();
    return !e->window->isHidden();
}

QStringList window_registry::loaded() const
{
    QStringList names;
    for (const auto& e : entries_)
        if (e.window && !e.window->unloaded_)
            names.append(e.name);
    return names;
}

QMdiArea* window_registry::mdi_area() const
{
    if (frame_name_.isEmpty())
        return nullptr;
    managed_window* frame = find(frame_name_);
    return frame ? frame->mdi_area() : nullptr;
}

QMdiSubWindow* window_registry::sub_window(const QString& name) const
{
    const entry* e = entry_of(name);
    return e ? e->sub.data() : nullptr;
}

managed_window* window_registry::load(const QString& name)
{
    if (managed_window* there = find(name))
        return there;
    if (ending_)
        return nullptr;
    const auto known = kinds_.find(name);
    if (known == kinds_.end())
        return nullptr;
    const placement where = known->second.where;
    track_focus();

    QMdiArea* area = nullptr;
    if (where == placement::child && !frame_name_.isEmpty() && frame_name_ != name) {
        load(frame_name_);
        area = mdi_area();
        if (ending_)
            return nullptr;
    }

    managed_window* window = known->second.make();
    if (!window)
        return nullptr;
    window->setObjectName(name);
    entry e;
    e.name = name;
    e.window = window;
    e.where = where;
    e.loading = true;
    if (area) {
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // The area takes a sub-window made here as it is: the flags go to
        // the sub-window itself.
        QMdiSubWindow* sub = area->addSubWindow(new child_frame(window, window->child_window_flags()));
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        sub->setObjectName(name + QStringLiteral("_frame"));
        sub->hide();
        sub->adjustSize();
        if (!window->design_position().isNull()) {
            // The design's place, moved in so far as the frame is too small
            // for it: a window that still does not fit is scrolled to.
            QPoint at = window->design_position();
            const QSize room = area->viewport()->size();
            if (!room.isEmpty()) {
                at.setX(qMax(0, qMin(at.x(), room.width() - sub->width())));
                at.setY(qMax(0, qMin(at.y(), room.height() - sub->height())));
            }
            sub->move(at);
        }
        e.sub = sub;
    } else {
        window->hide();
    }
    entries_.push_back(e);
    if (where == placement::frame && window->mdi_area()) {
        connect(window->mdi_area(), &QMdiArea::subWindowActivated, this,
                &window_registry::on_sub_window_activated, Qt::UniqueConnection);
        follow_active_child(window->mdi_area());
    }

    window->form_load();

    entry* after = entry_of(name);
    if (!after || after->window != window)
        return nullptr;
    after->loading = false;
    emit window_loaded(name);
    return window;
}

managed_window* window_registry::show(const QString& name)
{
    const bool was_shown = is_shown(name);
    managed_window* window = load(name);
    if (!window)
        return nullptr;
    const entry* e = entry_of(name);
    if (!e)
        return nullptr;
    QPointer<managed_window> guard(window);
    // Showing runs handlers that may load other windows, which moves the
    // entries: keep the frame, not the entry.
    if (QPointer<QMdiSubWindow> sub = e->sub) {
        window->show();
        if (!sub)
            return window;
        sub->show();
        sub->raise();
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    } else {
        window->show();
        // The offscreen platform (window tests) cannot stack windows.
        if (QGuiApplication::platformName() != u"offscreen") {
            window->raise();
            window->activateWindow();
        }
    }
    // A window that names its first control opens with the keyboard there,
    // not on whatever the window (or its frame) remembers from the last
    // time it was on screen.
    if (!was_shown && guard && !guard->unloaded_) {
        if (QWidget* first = guard->first_focus())
            focus_in_window(guard, first);
    }
    return window;
}

managed_window* window_registry::hide(const QString& name)
{
    managed_window* window = load(name);
    if (!window)
        return nullptr;
    entry* e = entry_of(name);
    if (!e)
        return nullptr;
    QWidget* shown = e->sub ? static_cast<QWidget*>(e->sub.data()) : window;
    const bool had_keyboard = holds_keyboard(shown);
    shown->hide();
    if (had_keyboard || keyboard_out_of_sight())
        give_keyboard_to_front();
    return window;
}

bool window_registry::unload(const QString& name, unload_mode mode)
{
    entry* e = entry_of(name);
    if (!e || e->unloading)
        return true;
    QPointer<managed_window> window = e->window;
    if (!window->form_query_unload(mode)) {
        // The refusal stands only while the window is still there: a
        // QueryUnload that ended the program or unloaded its own window has
        // nothing left to keep.
        return entry_of(name) == nullptr;
    }
    e = entry_of(name);
    if (!e || e->window != window)
        return true;
    e->unloading = true;
    window->form_unload();
    if (!window)
        return true;
    window->unloaded_ = true;
    window->closing_by_registry_ = true;
    QPointer<QMdiSubWindow> sub;
    for (auto& each : entries_)
        if (each.window == window)
            sub = each.sub;
    std::erase_if(entries_, [&](const entry& each) { return each.window == window || !each.window; });
    QWidget* shown = sub ? static_cast<QWidget*>(sub.data()) : window.data();
    const bool had_keyboard = holds_keyboard(shown);
    shown->hide();
    shown->deleteLater();
    if (had_keyboard || keyboard_out_of_sight())
        give_keyboard_to_front();
    emit window_unloaded(name);
    wake_waits();
    return true;
}

bool window_registry::holds_keyboard(const QWidget* window)
{
    const QWidget* focus = QApplication::focusWidget();
    return window && focus && (focus == window || window->isAncestorOf(focus));
}

bool window_registry::keyboard_out_of_sight() const
{
    // Only this program's frame is looked at: a focus control in a hidden
    // child window, or none at all while the frame is the active window.
    QMdiArea* area = mdi_area();
    if (!area)
        return false;
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return QApplication::activeWindow() == area->window();
    return area->isAncestorOf(focus) && !focus->isVisible();
}

void window_registry::give_keyboard_to_front()
{
    // The child window in front takes the place of the one that went out of
    // sight: it becomes the active one, with the focus where it left it.
    QMdiArea* area = mdi_area();
    if (!area || ending_)
        return;
    QMdiSubWindow* front = nullptr;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::StackingOrder))
        if (sub->isVisible() && sub->widget() && !sub->widget()->isHidden())
            front = sub;
    if (!front)
        return;
    // The control the window left the focus on: activating the window would
    // put it on its first control.
    QPointer<QWidget> left_on;
    for (const auto& e : entries_)
        if (e.sub == front)
            left_on = e.last_focus;
    area->setActiveSubWindow(front);
    // A box or dialog in front keeps the keyboard until it closes; the
    // focus control is set for when the frame is active again.
    if (!QApplication::activeWindow())
        area->window()->activateWindow();
    focus_in_window(front->widget(), left_on);
}

void window_registry::window_closed_by_user(managed_window* window)
{
    const QString name = window->window_name();
    if (entry_of(name) && entry_of(name)->window == window)
        unload(name, unload_mode::close_box);
}

void window_registry::on_sub_window_activated(QMdiSubWindow* sub)
{
    if (!sub)
        return;
    for (auto& e : entries_) {
        if (e.sub == sub && e.window && !e.window->unloaded_) {
            e.window->form_activate();
            return;
        }
    }
}

void window_registry::end_program()
{
    if (ending_)
        return;
    ending_ = true;
    wake_waits();
    if (end_handler_)
        end_handler_();
}

window_registry::wait_end window_registry::wait_while(const std::function<bool()>& condition,
                                                      const QObject* guard)
{
    const QPointer<const QObject> watched(guard);
    const bool guarded = guard != nullptr;
    auto finished = [&]() -> std::optional<wait_end> {
        if (ending_)
            return wait_end::program_ending;
        if (guarded) {
            if (!watched)
                return wait_end::window_gone;
            if (auto* window = qobject_cast<const managed_window*>(watched.data());
                window && window->unloaded_)
                return wait_end::window_gone;
        }
        if (!condition())
            return wait_end::condition_done;
        return std::nullopt;
    };
    if (auto done = finished())
        return *done;

    QEventLoop loop;
    wait_end result = wait_end::condition_done;
    auto check = [&] {
        if (!loop.isRunning())
            return;
        if (auto done = finished()) {
            result = *done;
            loop.quit();
        }
    };
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, &loop, check);
    const auto woken = connect(this, &window_registry::waits_woken, &loop, check);
    poll.start();
    ++running_waits_;
    // QCoreApplication::exit() also ends this loop; `result` then still
    // reads what finished() says below.
    QTimer::singleShot(0, &loop, check);
    loop.exec();
    --running_waits_;
    disconnect(woken);
    if (auto done = finished())
        return *done;
    return result;
}

void window_registry::wake_waits()
{
    emit waits_woken();
}

}  // namespace tamsel::ui
