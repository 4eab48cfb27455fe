#pragma once
// The window layer's registry: every window of the program is known here by
// its name and created on demand, with the life cycle the program's windows
// follow:
//   load    creates the window (hidden) and runs its Load handler; a window
//           that is loaded already is returned as it is. After an unload the
//           next load builds a new window and runs Load again.
//   show    loads when needed, then shows the window in front.
//   hide    loads when needed (touching a window loads it), then hides it.
//   unload  runs QueryUnload (which may refuse) and Unload, then destroys the
//           window. A window that is not loaded is skipped.
// Child windows live in QMdiSubWindows of the frame's QMdiArea (the frame is
// loaded first); top-level windows (splash, flash cards) stand alone.
//
// The registry also owns the program's end (end_program: no more loads, every
// wait ends, the end handler runs) and the event-processing waits that stand
// in for modal windows (wait_while).

#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QMdiArea;
class QMdiSubWindow;
class QPushButton;

namespace tamsel::ui {

// Positions and sizes of the window designs are given in twips (1/1440 inch);
// at the standard 96 dots per inch that is 15 twips a pixel.
constexpr int twips(int value)
{
    return value >= 0 ? (value + 7) / 15 : -((-value + 7) / 15);
}
QRect twips_rect(int left, int top, int width, int height);

enum class placement {
    frame,      // the main frame; holds the QMdiArea of the child windows
    child,      // a child window of the frame
    top_level,  // a window of its own (splash, flash cards, study saver)
};

// Why a window is being unloaded, as its QueryUnload sees it.
enum class unload_mode {
    close_box = 0,  // the user closed it (or a close request reached it)
    code = 1,       // the program unloads it
};

class window_registry;

// Base of every window of the program. The handlers are called by the
// registry; none of them runs on its own.
class managed_window : public QWidget {
    Q_OBJECT
public:
    explicit managed_window(window_registry& windows, QWidget* parent = nullptr);
    ~managed_window() override;

    // The name the registry knows the window by ("Welcome").
    QString window_name() const { return objectName(); }
    window_registry& windows() const { return windows_; }
    // True once the window has been unloaded; its object may still exist
    // until the event loop deletes it, but nothing may use it any more.
    bool is_unloaded() const { return unloaded_; }

    // Form.Load: runs once per load, with the window still hidden.
    virtual void form_load() {}
    // Form.QueryUnload: false refuses the unload.
    virtual bool form_query_unload(unload_mode) { return true; }
    // Form.Unload: the window is going; it may unload other windows.
    virtual void form_unload() {}
    // Form.Activate: the window became the active one.
    virtual void form_activate() {}
    // The control that has the keyboard each time the window opens (comes
    // out of hiding), whatever had it when the window was last on screen;
    // nullptr: the window's own choice (where the focus was left, or what
    // its Load or Activate put it on).
    virtual QWidget* first_focus() const { return nullptr; }
    // The button that Escape presses (the window's Close), nullptr: none.
    virtual QPushButton* cancel_button() const { return nullptr; }

    // The frame returns the area its child windows live in.
    virtual QMdiArea* mdi_area() { return nullptr; }
    // Flags of the QMdiSubWindow a child window is shown in.
    virtual Qt::WindowFlags child_window_flags() const;
    // Where a child window opens in the frame (pixels); null: the area's own
    // placement.
    QPoint design_position() const { return design_position_; }

protected:
    void set_design_position(const QPoint& position) { design_position_ = position; }
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    // Enter that no control of the window took presses the focused push
    // button, else the window's default button (see press_for_enter);
    // Escape presses the cancel button. A window that handles keys itself
    // passes them on to this one.
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class window_registry;
    window_registry& windows_;
    bool unloaded_ = false;
    bool closing_by_registry_ = false;
    QPoint design_position_;
};

class window_registry : public QObject {
    Q_OBJECT
public:
    using factory = std::function<managed_window*()>;

    explicit window_registry(QObject* parent = nullptr);
    // Destroys the windows that are still loaded (no handler runs).
    ~window_registry() override;
    // The same, while the registry stays: a program ends its windows this way
    // at its end, while the services they were made with still stand.
    void destroy_windows();

    // Makes a window known. A second add of a name replaces its factory (the
    // real window replacing a placeholder); a loaded window stays as it is.
    void add(const QString& name, placement where, factory make);
    bool knows(const QString& name) const;

    // nullptr: the name is unknown, the program is ending, or the window's
    // own Load unloaded it.
    managed_window* load(const QString& name);
    managed_window* show(const QString& name);
    managed_window* hide(const QString& name);
    // false: QueryUnload refused. A window that is not loaded counts as done.
    bool unload(const QString& name, unload_mode mode = unload_mode::code);

    // Never loads.
    managed_window* find(const QString& name) const;
    template <class T>
    T* find_as(const QString& name) const
    {
        return qobject_cast<T*>(find(name));
    }
    bool is_loaded(const QString& name) const { return find(name) != nullptr; }
    // True while the window's Load handler runs.
    bool is_loading(const QString& name) const;
    // Loaded and not hidden (its frame may still be off screen).
    bool is_shown(const QString& name) const;
    // Names of the loaded windows, in load order.
    QStringList loaded() const;

    // The QMdiArea of the loaded frame; nullptr when no frame is loaded.
    QMdiArea* mdi_area() const;
    // The sub-window a loaded child window is shown in.
    QMdiSubWindow* sub_window(const QString& name) const;

    // Ends the program: no window loads any more, every wait ends, and the
    // end handler runs once (the program quits its event loop; tests record
    // it). No Unload handler runs.
    void end_program();
    bool ending() const { return ending_; }
    void set_end_handler(std::function<void()> handler) { end_handler_ = std::move(handler); }

    enum class wait_end {
        condition_done,  // the condition stopped holding
        window_gone,     // the guard window was unloaded or destroyed
        program_ending,
    };
    // Processes events while `condition` holds (checked at once, whenever
    // wake_waits is called and every few milliseconds). The wait also ends
    // when `guard` is unloaded or destroyed, or the program ends; the caller
    // must not touch the guard after window_gone.
    wait_end wait_while(const std::function<bool()>& condition, const QObject* guard = nullptr);
    // Lets every running wait check its condition now.
    void wake_waits();
    int running_waits() const { return running_waits_; }

signals:
    void window_loaded(const QString& name);
    void window_unloaded(const QString& name);
    void waits_woken();

private:
    friend class managed_window;
    struct kind {
        placement where;
        factory make;
    };
    struct entry {
        QString name;
        QPointer<managed_window> window;
        QPointer<QMdiSubWindow> sub;
        placement where = placement::child;
        bool loading = false;
        bool unloading = false;
        QPointer<QWidget> last_focus;  // the control that had the focus last
    };

    entry* entry_of(const QString& name);
    const entry* entry_of(const QString& name) const;
    void on_sub_window_activated(QMdiSubWindow* sub);
    void on_focus_changed(QWidget* old, QWidget* now);
    void track_focus();
    // A hidden window never keeps the keyboard: when the window that had it
    // goes out of sight, the child window in front gets it.
    static bool holds_keyboard(const QWidget* window);
    bool keyboard_out_of_sight() const;
    void give_keyboard_to_front();
    void window_closed_by_user(managed_window* window);

    std::map<QString, kind> kinds_;
    std::vector<entry> entries_;
    QString frame_name_;
    bool ending_ = false;
    std::function<void()> end_handler_;
    int running_waits_ = 0;
    bool focus_tracked_ = false;
};

}  // namespace tamsel::ui
