#pragma once
// The browser of the question and answer windows: the engine's browser
// (made when the first page is written, the engine loaded then if need be)
// in a widget of the window's own. Pages are written whole with the data
// folder as base.
//
// What the view allows:
//   - only its own loads navigate the main frame; a link, a form or a page
//     script that tries to go elsewhere is refused. Web addresses (http and
//     https) that a link opens, in place or in a new window, go to the
//     desktop browser instead;
//   - no context menu;
//   - clicks of elements with an id ("Exhibit1".."Exhibit3") reach the page's
//     click objects through a web channel that only the view's own script
//     (in a world of its own) can use. Each written page carries its number,
//     so a click that comes late from a page that has been replaced runs
//     nothing.
//
// When the engine cannot start, every page fails at once and
// engine_failed() says why; the window tells the user.

#include "platform/window_registry.h"
#include "quiz/browser.h"
#include "quiz/html_event.h"

#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class QPrinter;

namespace tamsel::quiz_ui {

class page_engine;

class page_view : public QWidget, private browser_client {
    Q_OBJECT
public:
    explicit page_view(page_engine& engine, QWidget* parent = nullptr);
    ~page_view() override;

    // Writes a whole document; its relative names resolve in base_folder
    // (a folder path ending in "/"). The previous page's click objects go.
    // The document is titled by the view's accessible name.
    // Returns the new page's number.
    int write(const QString& document, const QString& base_folder);

    int page_number() const { return page_; }
    // The click objects of the page last written.
    page_click_objects& click_objects() { return clicks_; }

    enum class load_state { loading, loaded, failed };
    load_state state() const { return state_; }
    // Why the engine could not start; empty while it could.
    const QString& engine_failed() const { return engine_failure_; }

    enum class wait_end { loaded, failed, timed_out, window_gone, program_ending };
    // Processes events until the page last written has finished loading,
    // at most timeout_ms. Ends early when `guard` is unloaded or destroyed,
    // or the program ends: the caller must then touch nothing of the guard
    // window.
    wait_end wait_loaded(ui::window_registry& windows, const QObject* guard, int timeout_ms = 10000);

    // Runs a script on the page shown now, in the view's own world. `done`
    // gets the script's result only while the view lives and still shows
    // that same page; otherwise it is not called at all.
    void read(const QString& script, std::function<void(const QVariant&)> done);
    // Runs a script in the page's own world, as the page's scripts run;
    // `done` gets the result while the view lives. Nothing runs without a
    // browser.
    void run_in_page(const QString& script, std::function<void(const QVariant&)> done);

    // Prints the page shown; `done` gets whether it was printed (false at
    // once without a browser).
    void print(QPrinter* printer, std::function<void(bool)> done);

    // Where web addresses of links go (the desktop browser). Unset: nowhere.
    void set_link_opener(std::function<void(const QUrl&)> opener) { link_opener_ = std::move(opener); }

    // A click reported by a page: (page number, element id). Runs the click
    // object of that element when the page is still the one shown.
    bool page_clicked(int page, const QString& element_id);

    // The widget that takes the keyboard and the mouse.
    QWidget* input_widget() const;

signals:
    // Every finished load of the main frame (ok false: it failed).
    void page_finished(bool ok);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool make_browser();
    void open_web_link(const QUrl& url);

    // browser_client
    bool allow_navigation(const QUrl& url, navigation kind, bool main_frame) override;
    void new_window_link(const QUrl& url) override;
    void load_finished(bool ok) override;
    void renderer_ended() override;
    void element_clicked(int page, const QString& element_id) override;
    void element_focused(int page) override;

    page_engine& engine_;
    std::unique_ptr<browser> browser_;
    page_click_objects clicks_;
    int page_ = 0;
    bool own_load_ = false;  // the next typed navigation is the view's own load
    load_state state_ = load_state::loaded;
    bool ever_loaded_ = false;  // a page of this view has loaded
    QString engine_failure_;
    std::function<void(const QUrl&)> link_opener_;
};

// The markup that carries a page's number for the view's click script.
QString page_number_tag(int page);

// The title of a written page: the view's accessible name, which a screen
// reader announces as the name of the page's document. Empty without a name.
QString page_title_tag(const QString& name);

// The page font size as this browser reads it. The pages' own style block
// writes the size with a blank before the unit ("12 pt"), which the engine
// drops as invalid; this block, put in front of a page, gives the size and
// keeps each answer row's input, letter and text on one line.
QString page_font_style(int points);

}  // namespace tamsel::quiz_ui
