#pragma once
// The seam between the question and answer windows and the browser engine.
//
// The engine (Qt WebEngine with Qt Quick and OpenGL) lives in a library of
// its own that the program loads when a page is first needed, so the
// windows before the quiz never pay for it. The windows see only these
// interfaces; the library (quiz/web_engine/) implements them.

#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace tamsel::quiz_ui {

// What a browser reports to the page view that holds it. Called on the
// window thread.
class browser_client {
public:
    virtual ~browser_client() = default;

    enum class navigation { typed, link_clicked, other };
    // A navigation of the main frame or of a sub-frame; false refuses it.
    virtual bool allow_navigation(const QUrl& url, navigation kind, bool main_frame) = 0;
    // A link that asked for a new window, with the address it named.
    virtual void new_window_link(const QUrl& url) = 0;
    // The end of a load of the main frame.
    virtual void load_finished(bool ok) = 0;
    // The renderer process ended before its time (crashed, killed, failed
    // to start).
    virtual void renderer_ended() = 0;
    // A click of an element with an id, as the page's click script reports
    // it: the page number the page carries and the element's id.
    virtual void element_clicked(int page, const QString& element_id) = 0;
    // While a screen reader reads the page and the browser does not have
    // the keyboard, something moved the page's focus to an element: the
    // screen reader's focus action on it. The page number the page carries.
    virtual void element_focused(int page) = 0;
};

// One browser: a widget with its page.
class browser {
public:
    virtual ~browser() = default;

    // The widget to place in a window; owned by the parent it was made with.
    virtual QWidget* widget() = 0;
    // The widget that takes the keyboard and mouse (known once a page has
    // been shown; the browser's widget until then).
    virtual QWidget* input_widget() = 0;
    // Writes a whole document whose relative names resolve against base.
    virtual void set_html(const QString& document, const QUrl& base) = 0;
    // Runs a script; `done` gets its result. own_world: in a world of the
    // program's own, which the page's scripts cannot see; else in the page's.
    virtual void run_script(const QString& script, bool own_world, std::function<void(const QVariant&)> done) = 0;
    // Prints the page shown; `done` gets whether it was printed.
    virtual void print(QPrinter* printer, std::function<void(bool)> done) = 0;
};

// The engine library's entry point.
class browser_engine {
public:
    virtual ~browser_engine() = default;

    // A new browser inside `parent`; `client` must outlive it.
    virtual std::unique_ptr<browser> make_browser(QWidget* parent, browser_client& client) = 0;
    // Starts the engine's own processes (the renderer among them) without
    // showing anything, so that the first page does not wait for them.
    virtual void warm_up() = 0;
};

}  // namespace tamsel::quiz_ui

// The one symbol the engine library exports: its engine, made on first call.
// software_rendering: the pages render without OpenGL (Qt Quick's software
// back end, the engine's GPU use off); must be the same at every call.
// Returns nullptr when the engine cannot work in this process.
extern "C" {
using tamsel_browser_engine_entry = tamsel::quiz_ui::browser_engine* (*)(bool software_rendering);
}
#define TAMSEL_BROWSER_ENGINE_ENTRY "tamsel_browser_engine"
