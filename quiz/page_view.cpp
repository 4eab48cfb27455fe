#include "quiz/page_view.h"

#include "quiz/page_engine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace tamsel::quiz_ui {

namespace {

bool is_web_address(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

}  // namespace

QString page_number_tag(int page)
{
    return QStringLiteral("<meta name=\"tamsel-page\" content=\"%1\">").arg(page);
}

QString page_title_tag(const QString& name)
{
    if (name.isEmpty())
        return {};
    return QStringLiteral("<title>") + name.toHtmlEscaped() + QStringLiteral("</title>");
}

QString page_font_style(int points)
{
    // The answer rows of a question page: the input and its letter share the
    // narrow first cell and stay on one line, aligned with the answer's first
    // line in the next cell.
    return QStringLiteral("<style>BODY{font-size:%1pt}TABLE{font-size:%1pt}"
                          "TD[width='25']{white-space:nowrap;vertical-align:baseline}"
                          "TD[width='25']+TD{vertical-align:baseline}</style>")
        .arg(points < 1 ? 12 : points);
}

page_view::page_view(page_engine& engine, QWidget* parent) : QWidget(parent), engine_(engine)
{
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::StrongFocus);
}

page_view::~page_view()
{
    // The browser goes first: it reports to this view until it is gone.
    browser_.reset();
}

bool page_view::make_browser()
{
    if (browser_)
        return true;
    if (!engine_failure_.isEmpty())
        return false;
    browser_engine* engine = engine_.engine();
    if (!engine) {
        engine_failure_ = engine_.why();
        return false;
    }
    browser_ = engine->make_browser(this, *this);
    QWidget* widget = browser_->widget();
    widget->setGeometry(rect());
    // A new view shows nothing of its own until its first page is there:
    // until then the window's plain background stands.
    widget->hide();
    setFocusProxy(widget);
    return true;
}

void page_view::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (browser_)
        browser_->widget()->setGeometry(rect());
}

QWidget* page_view::input_widget() const
{
    return browser_ ? browser_->input_widget() : const_cast<page_view*>(this);
}

int page_view::write(const QString& document, const QString& base_folder)
{
    page_ = clicks_.new_page();
    state_ = load_state::loading;
    if (!make_browser()) {
        load_finished(false);
        return page_;
    }
    own_load_ = true;
    browser_->set_html(page_number_tag(page_) + page_title_tag(accessibleName()) + document,
                       QUrl::fromLocalFile(base_folder));
    return page_;
}

bool page_view::allow_navigation(const QUrl& url, navigation kind, bool main_frame)
{
    if (!main_frame)
        return true;
    if (own_load_ && kind == navigation::typed) {
        own_load_ = false;
        return true;
    }
    if (is_web_address(url) && kind == navigation::link_clicked)
        open_web_link(url);
    return false;
}

void page_view::new_window_link(const QUrl& url)
{
    if (is_web_address(url))
        open_web_link(url);
}

void page_view::open_web_link(const QUrl& url)
{
    if (link_opener_)
        link_opener_(url);
}

void page_view::load_finished(bool ok)
{
    if (state_ != load_state::loading)
        return;
    state_ = ok ? load_state::loaded : load_state::failed;
    if (browser_ && browser_->widget()->isHidden())
        browser_->widget()->show();
    if (ok) {
        // A renderer that ended before the first page was a crash after
        // all: the engine works, and later failures are pages of their own.
        ever_loaded_ = true;
        engine_failure_.clear();
    }
    emit page_finished(ok);
}

void page_view::renderer_ended()
{
    // A renderer that ends before this view ever showed a page is an engine
    // that cannot work here (its helper program fails); a later one was a
    // crash of one page, and the next page starts a new renderer.
    if (!ever_loaded_ && engine_failure_.isEmpty())
        engine_failure_ = QStringLiteral("the browser engine's renderer process ended before it showed a page");
    if (state_ == load_state::loading)
        load_finished(false);
}

void page_view::element_clicked(int page, const QString& element_id)
{
    page_clicked(page, element_id);
}

void page_view::element_focused(int page)
{
    // A screen reader put the page's focus on an element: the keyboard goes
    // there too, so that the next key acts on what the reader announced. A
    // page out of sight (its window hidden) takes the keyboard by no move.
    if (page != page_ || state_ != load_state::loaded || !browser_ || !isVisible())
        return;
    const QWidget* keyboard = QApplication::focusWidget();
    if (keyboard && (keyboard == this || isAncestorOf(keyboard)))
        return;
    setFocus(Qt::OtherFocusReason);
}

page_view::wait_end page_view::wait_loaded(ui::window_registry& windows, const QObject* guard, int timeout_ms)
{
    if (state_ != load_state::loading)
        return state_ == load_state::loaded ? wait_end::loaded : wait_end::failed;
    QPointer<page_view> self(this);
    QElapsedTimer clock;
    clock.start();
    const auto woken = connect(this, &page_view::page_finished, &windows, &ui::window_registry::wake_waits);
    const auto ended = windows.wait_while(
        [&] { return self && self->state_ == load_state::loading && clock.elapsed() < timeout_ms; }, guard);
    if (ended == ui::window_registry::wait_end::program_ending)
        return wait_end::program_ending;
    if (ended == ui::window_registry::wait_end::window_gone || !self)
        return wait_end::window_gone;
    disconnect(woken);
    switch (state_) {
    case load_state::loaded: return wait_end::loaded;
    case load_state::failed: return wait_end::failed;
    case load_state::loading: break;
    }
    return wait_end::timed_out;
}

void page_view::read(const QString& script, std::function<void(const QVariant&)> done)
{
    if (!browser_)
        return;
    QPointer<page_view> self(this);
    const int page = page_;
    // The result comes inside a task of the browser engine, which cannot run
    // while that task waits: the command goes on once the task is over.
    browser_->run_script(script, true, [self, page, done = std::move(done)](const QVariant& result) {
        if (!self)
            return;
        QTimer::singleShot(0, self.data(), [self, page, done, result] {
            if (self && self->page_ == page)
                done(result);
        });
    });
}

void page_view::run_in_page(const QString& script, std::function<void(const QVariant&)> done)
{
    if (!browser_)
        return;
    QPointer<page_view> self(this);
    browser_->run_script(script, false, [self, done = std::move(done)](const QVariant& result) {
        if (self)
            done(result);
    });
}

void page_view::print(QPrinter* printer, std::function<void(bool)> done)
{
    if (!browser_) {
        done(false);
        return;
    }
    browser_->print(printer, std::move(done));
}

bool page_view::page_clicked(int page, const QString& element_id)
{
    return clicks_.click(page, element_id);
}

}  // namespace tamsel::quiz_ui
