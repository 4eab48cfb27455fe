// The browser engine library: Qt WebEngine behind the program's browser
// interface (quiz/browser.h). The program loads this library when a page is
// first needed; nothing else of the program links the engine.
//
// What a page allows:
//   - only the navigations its view allows (asked through the client);
//     a link that asks for a new window names its address to the client and
//     opens nothing;
//   - no context menu, no plugins, no windows opened by scripts, no remote
//     loads from the local pages;
//   - text selected inside a text box, whatever the page's script says of
//     selecting its text;
//   - clicks of elements with an id reach the client through a web channel
//     that only the program's own script (in a world of its own) can use.
//
// All of the program's pages share one renderer process.
//
// Assistive technology (a screen reader, over the desktop's accessibility
// bus) reads the pages through Qt's accessibility interface: the engine
// builds a page's accessibility tree only while Qt's accessibility is
// active, that is while such a program runs, so the pages cost nothing more
// for everyone else. The warm-up's view, which is never on the screen, is
// offered to none.
//
// The engine's tree says that whatever holds the page's focus (its focused
// element, else its document) has the keyboard, whether or not the view has
// it. While a screen reader reads the pages, and the keyboard is outside a
// view, that page's focus therefore waits on an element hidden from the
// reader, and the page's focus events are not passed on to it; the focus
// goes back as the keyboard comes in. A screen reader's focus action on an
// element of the page moves the page's focus only: the page reports it, and
// the view's client gives the view the keyboard.

#include "quiz/browser.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QPrinter>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace tamsel::quiz_ui {

namespace {

// Runs in a world of its own, so the page's scripts can neither reach the
// channel nor replace what this script relies on. A click on an element with
// an id (or inside one) is reported with the number the page carries.
const char* const kClickScript = R"(
(function () {
  if (window.__tamsel_clicks) return;
  window.__tamsel_clicks = true;
  var bridge = null;
  var waiting = [];
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.page_bridge;
    waiting.forEach(function (c) { bridge.click(c[0], c[1]); });
    waiting = [];
  });
  document.addEventListener('click', function (event) {
    var element = event.target;
    while (element && !(element.nodeType === 1 && element.id)) element = element.parentNode;
    if (!element) return;
    var tag = document.querySelector('meta[name="tamsel-page"]');
    var page = tag ? parseInt(tag.getAttribute('content'), 10) : -1;
    if (bridge) bridge.click(page, element.id); else waiting.push([page, element.id]);
  }, true);

  // The pages' own script cancels every start of a text selection, to keep
  // the page's text from being selected; that cancels Ctrl+A and a drag in a
  // text box as well. A selection inside a text box is the box's own: it
  // goes on without that script hearing of it.
  window.addEventListener('selectstart', function (event) {
    var element = event.target;
    if (element && element.nodeType !== 1) element = element.parentElement;
    if (element && element.closest && element.closest('input, textarea')) event.stopPropagation();
  }, true);

  // keyboard(false): the keyboard left the view; keyboard(true): it came
  // back. A focus move of the page while the keyboard is away is reported:
  // nothing but a screen reader's focus action moves it then.
  //
  // While the keyboard is away, the page's focus waits on an element hidden
  // from assistive technology, and goes back to the element it left as the
  // keyboard comes in: the engine tells a screen reader that whatever holds
  // the page's focus (its element, else its document) is focused, whatever
  // widget has the keyboard. (That this element's focus is never announced
  // is the browser library's doing: it holds back a page's focus events
  // while the keyboard is outside the view.)
  var waiting_focus = false;
  var park = null, held = null;
  document.addEventListener('focusin', function (event) {
    // The element that holds the focus gets it back whenever the window
    // system hands the page its focus again (a window activated, also one
    // out of sight): that is no screen reader's move.
    if (!waiting_focus || !bridge || event.target === park) return;
    waiting_focus = false;
    var tag = document.querySelector('meta[name="tamsel-page"]');
    bridge.focused(tag ? parseInt(tag.getAttribute('content'), 10) : -1);
  }, true);
  window.__tamsel_keyboard = function (here) {
    if (!here) {
      var active = document.activeElement;
      if (active && active !== park && active !== document.body) held = active;
      if (!park) {
        park = document.createElement('span');
        park.tabIndex = -1;
        park.setAttribute('aria-hidden', 'true');
        park.style.cssText = 'position:fixed;left:-10000px;top:0;width:1px;height:1px;overflow:hidden';
        document.body.appendChild(park);
      }
      waiting_focus = false;  // the page's own move, not a screen reader's
      park.focus({preventScroll: true});
      waiting_focus = true;
      return;
    }
    waiting_focus = false;
    // A key that brought the keyboard (Tab) has moved the focus on already.
    if (document.activeElement === park && held && held.isConnected) held.focus({preventScroll: true});
    // The engine tells a screen reader of the document last as the
    // keyboard comes in, after the element that has it: said again a
    // moment later, the element is what the reader follows.
    setTimeout(function () {
      var active = document.activeElement;
      if (waiting_focus || !active || active === document.body || active === document.documentElement) return;
      active.blur();
      active.focus({preventScroll: true});
    }, 250);
  };
})();
)";

// Whether Qt's accessibility is on, that is whether the engine builds the
// pages' trees for a screen reader: Qt tells it to those who watch.
class tree_watch final : public QAccessible::ActivationObserver {
public:
    tree_watch() : on_(QAccessible::isActive()) { QAccessible::installActivationObserver(this); }
    void accessibilityActiveChanged(bool active) override { on_ = active; }
    bool on() const { return on_; }

private:
    bool on_;
};

// Watches from the engine's start to the program's end.
bool tree_read()
{
    static const tree_watch* const watch = new tree_watch;
    return watch->on();
}

// w is the view or a widget inside it.
bool inside_view(const QWidget* view, const QWidget* w)
{
    return view && w && (w == view || view->isAncestorOf(w));
}

// The widget an accessible node belongs to: a node of a page has no widget
// of its own, and the view's is the nearest.
QWidget* widget_of(QAccessibleInterface* face)
{
    for (int depth = 0; face && depth < 256; ++depth, face = face->parent())
        if (QObject* object = face->object(); object && object->isWidgetType())
            return static_cast<QWidget*>(object);
    return nullptr;
}

// The engine tells assistive technology that a page's element or document
// has the focus as the page loads or its focus moves, whatever widget has
// the keyboard. Told while the keyboard is on a button beside the page, a
// screen reader follows the page and leaves the button unsaid (the answer
// window's Close, from its second page on). Such events are held back while
// the keyboard is outside the page's view.
bool page_focus_beside_keyboard(QAccessibleEvent* event)
{
    const bool focus = event->type() == QAccessible::Focus
                       || (event->type() == QAccessible::StateChanged
                           && static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().focused);
    if (!focus)
        return false;
    for (QWidget* w = widget_of(event->accessibleInterface()); w; w = w->parentWidget())
        if (auto* view = qobject_cast<QWebEngineView*>(w))
            return !inside_view(view, QApplication::focusWidget());
    return false;
}

QAccessible::UpdateHandler toolkit_handler = nullptr;

void pass_on_but_page_focus_beside_keyboard(QAccessibleEvent* event)
{
    if (page_focus_beside_keyboard(event))
        return;
    if (toolkit_handler) {
        toolkit_handler(event);
        return;
    }
    // No handler of its own: the toolkit tells assistive technology itself.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(pass_on_but_page_focus_beside_keyboard);
}

// Tells the page's script whether the view has the keyboard.
const char* const kKeyboardHere = "window.__tamsel_keyboard && window.__tamsel_keyboard(true)";
const char* const kKeyboardElsewhere = "window.__tamsel_keyboard && window.__tamsel_keyboard(false)";

QString channel_script()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The object the click script talks to; it tells the page's client.
class page_bridge final : public QObject {
    Q_OBJECT
public:
    explicit page_bridge(QObject* parent) : QObject(parent) {}
    void set_client(browser_client* client) { client_ = client; }
    // Run from the browser engine's own task, which must not wait: the
    // click is handled once that task is over.
    Q_INVOKABLE void click(int page, const QString& element_id)
    {
        QPointer<page_bridge> self(this);
        QTimer::singleShot(0, this, [self, page, element_id] {
            if (self && self->client_)
                self->client_->element_clicked(page, element_id);
        });
    }

    Q_INVOKABLE void focused(int page)
    {
        QPointer<page_bridge> self(this);
        QTimer::singleShot(0, this, [self, page] {
            if (self && self->client_)
                self->client_->element_focused(page);
        });
    }

private:
    browser_client* client_ = nullptr;
};

// A page that a link asks for in a new window: its first navigation names the
// address to the client; the page itself goes.
class link_catcher final : public QWebEnginePage {
public:
    link_catcher(QWebEngineProfile* profile, QObject* parent, browser_client* client)
        : QWebEnginePage(profile, parent), client_(client)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (client_)
            client_->new_window_link(url);
        deleteLater();
        return false;
    }

private:
    browser_client* client_;
};

// A page of the program. The browser it belongs to names its client; the
// warm-up's page has none.
class guarded_page final : public QWebEnginePage {
public:
    explicit guarded_page(QObject* parent) : QWebEnginePage(parent)
    {
        QWebEngineSettings* options = settings();
        options->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        options->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        options->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        options->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);

        bridge_ = new page_bridge(this);
        auto* channel = new QWebChannel(this);
        channel->registerObject(QStringLiteral("page_bridge"), bridge_);
        setWebChannel(channel, QWebEngineScript::ApplicationWorld);

        QWebEngineScript clicks;
        clicks.setName(QStringLiteral("tamsel_clicks"));
        clicks.setSourceCode(channel_script() + QString::fromUtf8(kClickScript));
        clicks.setInjectionPoint(QWebEngineScript::DocumentReady);
        clicks.setWorldId(QWebEngineScript::ApplicationWorld);
        clicks.setRunsOnSubFrames(false);
        scripts().insert(clicks);

        connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
            // A navigation that the client refused, or a load that a newer
            // one replaced, stops; only the end of the load shown counts.
            if (!client_)
                return;
            if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && tree_read()
                && !keyboard_in_view())
                runJavaScript(QString::fromLatin1(kKeyboardElsewhere), QWebEngineScript::ApplicationWorld);
            if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                client_->load_finished(true);
            else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                client_->load_finished(false);
        });
        connect(this, &QWebEnginePage::renderProcessTerminated, this, [this] {
            if (client_)
                client_->renderer_ended();
        });
    }

    void set_client(browser_client* client)
    {
        client_ = client;
        bridge_->set_client(client);
    }

    // The view, or a widget inside it, has the keyboard.
    bool keyboard_in_view() const { return inside_view(QWebEngineView::forPage(this), QApplication::focusWidget()); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) override
    {
        if (!client_)
            return true;  // the warm-up's own empty page
        browser_client::navigation kind = browser_client::navigation::other;
        if (type == NavigationTypeTyped)
            kind = browser_client::navigation::typed;
        else if (type == NavigationTypeLinkClicked)
            kind = browser_client::navigation::link_clicked;
        return client_->allow_navigation(url, kind, main_frame);
    }
    QWebEnginePage* createWindow(WebWindowType) override
    {
        if (!client_)
            return nullptr;
        return new link_catcher(profile(), this, client_);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override
    {
        // The pages' own script errors are swallowed, as the guard script asks.
    }

private:
    browser_client* client_ = nullptr;
    page_bridge* bridge_ = nullptr;
};

QWebEngineView* new_view(QWidget* parent)
{
    auto* view = new QWebEngineView(parent);
    view->setObjectName(QStringLiteral("engine_view"));
    view->setContextMenuPolicy(Qt::NoContextMenu);
    return view;
}

// The window of the warm-up's view: shown to the window system, so that the
// engine draws the view, but never on the screen.
class warm_up_window final : public QWidget {
    Q_OBJECT
public:
    warm_up_window() = default;
};

// What assistive technology learns of the warm-up's window: a window out of
// sight with nothing in it. Qt counts a window kept off the screen as shown;
// without this a screen reader would be told of a window that nobody can
// see, with the made-up page's unnamed inputs in it.
class unseen_window_face final : public QAccessibleWidget {
public:
    explicit unseen_window_face(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = true;
        state.offscreen = true;
        return state;
    }
    QString text(QAccessible::Text) const override { return {}; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
};

QAccessibleInterface* unseen_window_factory(const QString& class_name, QObject* object)
{
    if (object && object->isWidgetType()
        && class_name == QLatin1String(warm_up_window::staticMetaObject.className()))
        return new unseen_window_face(static_cast<QWidget*>(object));
    return nullptr;
}

class web_browser final : public browser {
public:
    web_browser(QWidget* parent, browser_client& client)
    {
        view_ = new_view(parent);
        page_ = new guarded_page(view_);
        view_->setPage(page_);
        page_->set_client(&client);
        // While a screen reader reads the page, the page's script is told
        // as the keyboard comes into the view and leaves it.
        QObject::connect(qApp, &QApplication::focusChanged, view_, [this](QWidget* old, QWidget* now) {
            const bool here = inside_view(view_, now);
            // (A view that is going loses its page first.)
            if (!page_ || inside_view(view_, old) == here || !tree_read())
                return;
            page_->runJavaScript(QString::fromLatin1(here ? kKeyboardHere : kKeyboardElsewhere),
                                 QWebEngineScript::ApplicationWorld);
        });
    }
    ~web_browser() override
    {
        // The page reports to its client no more: the view goes now, while
        // the client still stands.
        if (page_)
            page_->set_client(nullptr);
        delete view_.data();
    }

    QWidget* widget() override { return view_; }
    QWidget* input_widget() override { return view_->focusProxy() ? view_->focusProxy() : view_.data(); }

    void set_html(const QString& document, const QUrl& base) override { page_->setHtml(document, base); }

    void run_script(const QString& script, bool own_world, std::function<void(const QVariant&)> done) override
    {
        page_->runJavaScript(script, own_world ? QWebEngineScript::ApplicationWorld : QWebEngineScript::MainWorld,
                             std::move(done));
    }

    void print(QPrinter* printer, std::function<void(bool)> done) override
    {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(view_, &QWebEngineView::printFinished, view_,
                                       [connection, done = std::move(done)](bool ok) {
                                           QObject::disconnect(*connection);
                                           done(ok);
                                       });
        view_->print(printer);
    }

private:
    QPointer<QWebEngineView> view_;
    QPointer<guarded_page> page_;
};

class web_engine final : public browser_engine {
public:
    web_engine() { toolkit_handler = QAccessible::installUpdateHandler(pass_on_but_page_focus_beside_keyboard); }

    std::unique_ptr<browser> make_browser(QWidget* parent, browser_client& client) override
    {
        // Every window gets a view of its own: the warm-up's view, which
        // shows a made-up page, never reaches the screen. The renderer it
        // started serves the new view's pages.
        return std::make_unique<web_browser>(parent, client);
    }

    void warm_up() override
    {
        if (warmed_)
            return;
        warmed_ = true;
        QAccessible::installFactory(unseen_window_factory);
        auto* window = new warm_up_window;
        window->setObjectName(QStringLiteral("engine_warm_up"));
        QWebEngineView* view = new_view(window);
        auto* page = new guarded_page(view);
        view->setPage(page);
        // What the first question page needs, made ready now: the renderer
        // with the fonts of the pages and the form's inputs, and the
        // drawing of a view, off the screen. The view stays off the screen
        // and keeps the renderer running until the program ends. The
        // picture, a name the program never ships, is looked for in the
        // program's own folder: the file loader warms up without reading
        // anything another user could put there.
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->resize(640, 480);
        view->setGeometry(window->rect());
        window->show();
        page->setHtml(QStringLiteral(
            "<html><body style=\"font-family:'Times New Roman'\"><form>"
            "<p>Question <b>1</b></p><table><tr><td style=\"font-family:Arial\">A. <i>answer</i></td></tr></table>"
            "<input type=radio name=r checked><input type=checkbox name=c><input type=text name=t>"
            "<img src=\"tamsel-warm-up.gif\" width=1 height=1></form></body></html>"),
            QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + u'/'));
        // The view goes before the engine does, at the program's end.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [window] { delete window; });
    }

private:
    bool warmed_ = false;
};

}  // namespace

}  // namespace tamsel::quiz_ui

extern "C" Q_DECL_EXPORT tamsel::quiz_ui::browser_engine* tamsel_browser_engine(bool software_rendering)
{
    static tamsel::quiz_ui::browser_engine* engine = [software_rendering] {
        // One renderer process for all of the program's pages: they are its
        // own texts, and each further renderer costs tens of megabytes.
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--renderer-process-limit"))
            flags += " --renderer-process-limit=1";
        // The pages' scripts are a few lines each: the script engine keeps
        // its heap small (a fifth less memory for a run of sixty pages).
        if (!flags.contains("--js-flags"))
            flags += " --js-flags=--optimize-for-size";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
        tamsel::quiz_ui::tree_read();
        // On Linux the engine serves its pages to Qt's accessibility
        // interface, and so to a screen reader, only when this variable is
        // set when it starts; it then builds a page's accessibility tree
        // while Qt's accessibility is active and none while it is not. Qt
        // turns it on only at the program's start, when a screen reader is
        // running then: one started later never sees the program. A value
        // the user set stays.
        if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
            qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
        // Qt Quick, which draws the pages into their widgets, without
        // OpenGL: the engine then renders in software as well.
        if (software_rendering) {
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        }
        return new tamsel::quiz_ui::web_engine;
    }();
    return engine;
}

#include "web_browser.moc"
