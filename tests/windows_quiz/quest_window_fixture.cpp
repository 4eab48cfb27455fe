/*
 * Builds the quiz window tests' world and the helpers that drive it. SetUp makes the one
 * QApplication, loads the test bank, points settings at a temporary program folder with its "kv/"
 * data folder, copies data files there, and registers the startup windows, a bare chooser, the
 * quiz windows and the results window before showing MDI_MAIN. start_run writes the run state (ask
 * order, result flags, options), shows "quest" and invokes show_quest by name, then waits for
 * position 1 to settle. Page helpers go through run_script, which waits for an asynchronous
 * callback, while when() polls a condition with 5 ms timers that TearDown deletes before unloading
 * every window.
 */
#include "quest_window_fixture.h"

#include "chooser/finalscore_window.h"
#include "startup/module1_ui.h"
#include "startup/startup_core.h"
#include "window_quiz.h"
#include "windows_startup/window_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMouseEvent>
#include <QTimer>
#include <memory>

namespace tamsel::testing {

namespace {

// The chooser, which the question window loads on activation and unloads
// with itself: a bare window here.
class stand_in_chooser final : public ui::managed_window {
public:
    // Only registers with the window registry, so loading "pick_a_quiz" succeeds without the real
    // chooser.
    explicit stand_in_chooser(ui::window_registry& windows) : ui::managed_window(windows) {}
};

void copy_file(const QString& from, const QString& to)
{
    // Any earlier copy is removed first because QFile::copy does not overwrite an existing file; a
    // failed copy is recorded as a test failure while setup goes on.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        ADD_FAILURE() << "cannot copy " << from.toStdString() << " to " << to.toStdString();
}

QString js_string(const QString& text)
{
    // The text is encoded as a one-element JSON array and the brackets are stripped, leaving a
    // quoted, escaped string literal for a script: a"b becomes ["a\"b"] and then "a\"b".
    return QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{text}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

}  // namespace

QApplication& quiz_test_application()
{
    // These are static because QApplication needs argc and argv to stay valid for its whole life.
    static int argc = 1;
    static char name[] = "quest_window_tests";
    static char* argv[] = {name, nullptr};
    // The application is built once, on the first call; every later test gets the same object, and
    // it is never deleted.
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        // This keeps the application alive when a test closes its last window.
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *app;
}

void quest_window_test::SetUp()
{
    // The application has to exist before the shared state and any widget are set up.
    quiz_test_application();
    shared_state_test::SetUp();
    // Loading the test bank succeeded when it returns no value.
    ASSERT_FALSE(window_quiz::load_test_bank().has_value());
    startup::number_question_table();

    settings.program_folder = program_folder();
    settings.data_folder = data_folder();
    program.student_name = QStringLiteral("STUDENT");
    program.verdict_position = QStringLiteral("top");
    program.data_file_name = QStringLiteral("kv.dat");
    context.application_folder = program_folder();

    // The data folder must exist before files are copied into it; mkpath also creates the program
    // folder above it.
    QDir().mkpath(data_folder());
    copy_file(QStringLiteral(TAMSEL_SOURCE_DIR "/data/program/q_bottom.ini"), program_folder() + QStringLiteral("q_bottom.ini"));
    copy_file(QStringLiteral(TAMSEL_SOURCE_DIR "/data/kv/blank.htm"), data_folder() + QStringLiteral("blank.htm"));
    // The image is copied under a different name, net.gif.
    copy_file(QStringLiteral(TAMSEL_SOURCE_DIR "/data/kv/1-23.gif"), data_folder() + QStringLiteral("net.gif"));
    // routes.txt is written with a mix of "\r\n" and "\n" line endings.
    program_dir.write(QStringLiteral("kv/routes.txt"),
                 "R1  0.0.0.0/0     via 10.0.0.1\r\nR2  10.1.0.0/16   connected\nR3  10.2.0.0/16   via R2\r\n");

    // Each end request from the registry is counted in end_calls, and each load of "finalscore" in
    // results_loads.
    windows.set_end_handler([this] { ++end_calls; });
    QObject::connect(&windows, &ui::window_registry::window_loaded, &windows, [this](const QString& name) {
        if (name == u"finalscore")
            ++results_loads;
    });
    // Order of registration: startup windows, the bare chooser as a child window, the quiz
    // windows, the results window, and then MDI_MAIN is shown.
    startup::register_startup_windows(context);
    windows.add(QStringLiteral("pick_a_quiz"), ui::placement::child,
                [this] { return new stand_in_chooser(windows); });
    quiz_ui::register_quiz_windows(context, services);
    chooser::register_results_window(context);
    windows.show(QStringLiteral("MDI_MAIN"));
}

void quest_window_test::TearDown()
{
    // when() timers that never fired are deleted here, so no action, which may refer to a finished
    // test's locals, runs during a later test.
    for (QObject* action : pending_actions_)
        delete action;
    pending_actions_.clear();
    qunsetenv("STAND_IN_LAB_SESSION");
    for (const QString& name : windows.loaded())
        windows.unload(name);
    // Objects deleted later by the unloads are destroyed now, before the shared state is reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shared_state_test::TearDown();
}

quiz_ui::quest* quest_window_test::start_run(const std::vector<int>& entries, const run_options& options)
{
    // The run starts before position 1 with a stride of 1, and asks exactly as many questions as
    // there are entries.
    quiz_run.quiz_start = 1;
    quiz_run.quiz_stride = 1;
    quiz_run.current_position = 0;
    quiz_run.questions_to_ask = static_cast<int16>(entries.size());
    int position = 0;
    for (int entry : entries) {
        // ask_order is filled from index 1: entries {2, 1} give ask_order[1] = 2 and ask_order[2]
        // = 1. Each asked entry is marked not answered.
        quiz_run.ask_order[++position] = static_cast<int16>(entry);
        question_table[entry].answer_state = kStateNotAnswered;
    }
    // Result flags 1 through kMaxQuestions are all reset to "0", including those of entries that
    // are not asked.
    for (int id = 1; id <= kMaxQuestions; ++id)
        quiz_run.result_flags[id] = QStringLiteral("0");
    quiz_run.quiz_choice = 1;
    quiz_run.radio_for_single = -1;
    quiz_run.random_answer_order = options.random_answers;
    quiz_run.show_answer_count = 1;
    quiz_run.show_answer_when_wrong = options.show_answer_when_wrong;
    quiz_run.show_answer_when_right = options.show_answer_when_right;
    quiz_run.live_scoring = options.live_scoring;
    quiz_run.back_button_enabled = options.back_button;
    // The run is timed only when minutes > 0, and its start time comes from the fixed clock.
    if (options.timed_minutes > 0) {
        quiz_run.timed_quiz = 1;
        quiz_run.time_limit_minutes = options.timed_minutes;
        quiz_run.quiz_start_time = clock.now();
    }
    // A failed load, or a window of another class, gives nullptr here.
    auto* window = qobject_cast<quiz_ui::quest*>(windows.show(QStringLiteral("quest")));
    if (!window) {
        ADD_FAILURE() << "the question window did not load";
        return nullptr;
    }
    // As the chooser starts a run: show_quest called by name.
    EXPECT_TRUE(QMetaObject::invokeMethod(window, "show_quest", Qt::DirectConnection));
    // Waiting for settled rather than shown lets a page that failed to load end the wait as well.
    EXPECT_TRUE(wait_until([&] { return page_settled(1); })) << "the first page did not come";
    // The window is looked up again by name, so nullptr is returned if it was unloaded during the
    // wait.
    return question();
}

quiz_ui::quest* quest_window_test::question() const
{
    return windows.find_as<quiz_ui::quest>(QStringLiteral("quest"));
}

quiz_ui::theanswer* quest_window_test::answer() const
{
    return windows.find_as<quiz_ui::theanswer>(QStringLiteral("theanswer"));
}

bool quest_window_test::wait_until(const std::function<bool()>& condition, int timeout_ms)
{
    return tamsel::testing::process_events_until(condition, timeout_ms);
}

void quest_window_test::when(std::function<bool()> condition, std::function<void()> action)
{
    // The timer has no parent; it is kept in pending_actions_ and deleted in TearDown.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // The timer is the connection's context, so the connection goes when the timer does.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, condition, action] {
        if (!condition())
            return;
        // The timer stops before the action runs, so a nested event loop inside the action cannot
        // fire it a second time.
        timer->stop();
        action();
    });
    timer->start();
    pending_actions_.append(timer);
}

bool quest_window_test::page_shown(int position) const
{
    const quiz_ui::quest* window = question();
    // A page only counts as shown when it has loaded and the window is not still reading it;
    // page_settled also accepts a failed load.
    return window && quiz_run.current_position == position
           && window->WebBrowser1->state() == quiz_ui::page_view::load_state::loaded && !window->reading_page();
}

bool quest_window_test::page_settled(int position) const
{
    const quiz_ui::quest* window = question();
    return window && quiz_run.current_position == position
           && window->WebBrowser1->state() != quiz_ui::page_view::load_state::loading && !window->reading_page();
}

quiz_ui::quest* quest_window_test::start_run_with_keyboard(std::initializer_list<int> entries,
                                                          const run_options& options)
{
    windows.show(QStringLiteral("MDI_MAIN"));
    quiz_ui::quest* window = start_run(entries, options);
    if (!window)
        return nullptr;
    // The top-level window is activated first so that focus can actually reach Next; if it has not
    // arrived within 5 s, nullptr is returned.
    window->window()->activateWindow();
    window->cmd_buttons[0]->setFocus();
    if (!wait_until([&] { return keyboard_owner() == window->cmd_buttons[0]; }, 5000))
        return nullptr;
    return window;
}

QVariant quest_window_test::run_script(quiz_ui::page_view* page, const QString& script)
{
    // The result lives in shared storage, so a callback that arrives after a timeout still writes
    // to live memory rather than to a finished local.
    auto result = std::make_shared<std::optional<QVariant>>();
    page->run_in_page(script, [result](const QVariant& value) { *result = value; });
    if (!wait_until([result] { return result->has_value(); }, 10000)) {
        ADD_FAILURE() << "the page did not answer the script " << script.toStdString();
        return {};
    }
    // The first dereference reaches the optional and the second its value.
    return **result;
}

void quest_window_test::check_radio(int slot)
{
    // Slots count from 1 while the script's list counts from 0; the trailing "true" gives the
    // script a result to wait for.
    run_script(question()->WebBrowser1,
               QStringLiteral("document.querySelectorAll('input[name=\"radio1\"]')[%1].click(); true").arg(slot - 1));
}

bool quest_window_test::input_checked(const QString& value)
{
    // The value goes into the selector without quotes: "V2" gives input[value=V2].
    return run_script(question()->WebBrowser1,
                      QStringLiteral("document.querySelector('input[value=%1]').checked").arg(value))
        .toBool();
}

bool quest_window_test::keyboard_in_page() const
{
    const QWidget* keyboard = keyboard_owner();
    // The page widget has to contain the focus widget, so focus on the question window's own
    // buttons does not count.
    return keyboard && question() && question()->WebBrowser1->isAncestorOf(keyboard);
}

void quest_window_test::check_box(int slot)
{
    // The slot number is used as it is in the element name: slot 3 clicks "ans3".
    run_script(question()->WebBrowser1, QStringLiteral("document.forms['frm'].elements['ans%1'].click(); true").arg(slot));
}

void quest_window_test::type_fill_in(const QString& text)
{
    run_script(question()->WebBrowser1,
               QStringLiteral("document.forms['frm'].elements['txt_fill'].value = %1; true").arg(js_string(text)));
}

QString quest_window_test::page_text(quiz_ui::page_view* page)
{
    // Returns an empty string while the page has no body yet.
    return run_script(page, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
}

void quest_window_test::click_element(quiz_ui::page_view* page, const QString& selector)
{
    // The element is scrolled into view first, so the centre returned is inside the visible page:
    // left 10 with width 40 gives x 30.
    const QVariantList box =
        run_script(page, QStringLiteral("(function () { var e = document.querySelector(%1);"
                                        "e.scrollIntoView(); var r = e.getBoundingClientRect();"
                                        "return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                             .arg(js_string(selector)))
            .toList();
    // Any result other than two numbers is taken to mean there was no such element.
    if (box.size() != 2) {
        ADD_FAILURE() << "no element " << selector.toStdString();
        return;
    }
    // The press and release go straight to the page's input widget at the element's centre, with
    // the matching global position.
    QWidget* target = page->input_widget();
    const QPointF at(box[0].toDouble(), box[1].toDouble());
    const QPointF global = target->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

void quest_window_test::install_lab_program(const QString& name) const
{
    install_program(QStringLiteral(TAMSEL_STAND_IN_LAB), program_folder() + name);
}

QString quest_window_test::lab_program_log()
{
    // The log is read from the work folder. It is removed after reading, so the next call waits
    // for the next run of the program.
    const QString log_file = folder.file(QStringLiteral("stand_in_lab.log"));
    if (!wait_until([&] { return QFileInfo::exists(log_file); }))
        return {};
    const QString text = QString::fromUtf8(folder.read(QStringLiteral("stand_in_lab.log")));
    QFile::remove(log_file);
    return text;
}

QStringList quest_window_test::log_lines() const
{
    return log.appended();
}

}  // namespace tamsel::testing
