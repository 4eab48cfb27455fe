#include "tests/windows_e2e/road.h"

#include "chooser/finalscore_core.h"
#include "model/run_state.h"
#include "quiz/page_view.h"
#include "startup/builtin_pictures.h"
#include "startup/module1_ui.h"
#include "study/sec_form.h"
#include "windows_startup/window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <optional>

namespace tamsel::e2e {

namespace {

const QString kWelcome = QStringLiteral("Welcome");
const QString kChooser = QStringLiteral("pick_a_quiz");
const QString kQuestion = QStringLiteral("quest");
const QString kAnswer = QStringLiteral("theanswer");
const QString kResults = QStringLiteral("finalscore");

QString js_string(const QString& text)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{text}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

bool copy_tree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator files(from, QDir::Files);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = QDir(to).filePath(files.fileName());
        QFile::remove(target);
        if (!QFile::copy(source, target))
            return false;
    }
    return true;
}

// The script that ticks or types an answer of the question on screen. With
// the answers in bank order the inputs carry the slot: radio buttons the
// value "V<slot>", check boxes the name "ans<slot>"; fill-in questions have
// the one box "txt_fill". Returns what it did, or "missing" when the page
// lacks the input.
QString answer_script(const question_record& q, reply how)
{
    if (how == reply::blank)
        return QStringLiteral("'blank'");
    const bool right = how == reply::right;
    QList<int> chosen;
    for (int slot = 1; slot <= kAnswerSlots; ++slot) {
        const bool marked = q.correct_marks[slot] == 1;
        if (marked == right && !q.answers[slot].isEmpty())
            chosen << slot;
    }
    QString radio;
    QString boxes;
    for (int slot : chosen) {
        if (radio.isEmpty())
            radio = QStringLiteral("V%1").arg(slot);
        boxes += QStringLiteral("%1,").arg(slot);
        if (!right)
            break;
    }
    const QString typed = right ? q.answers[1] : QStringLiteral("no such command");
    return QStringLiteral(
               "(function () {"
               "  var f = document.forms['frm'];"
               "  if (!f) return 'missing';"
               "  if (f.elements['txt_fill']) { f.elements['txt_fill'].value = %1; return 'typed'; }"
               "  var r = document.querySelector('input[name=\"radio1\"][value=\"%2\"]');"
               "  if (document.querySelector('input[name=\"radio1\"]')) {"
               "    if (!r) return 'missing'; r.click(); return 'radio'; }"
               "  var done = 0;"
               "  [%3].forEach(function (s) { var b = f.elements['ans' + s]; if (b) { b.click(); ++done; } });"
               "  return done ? 'boxes' : 'missing';"
               "})()")
        .arg(js_string(typed), radio, boxes);
}

QApplication* the_application = nullptr;

}  // namespace

QApplication& road_application(const char* name)
{
    static int argc = 1;
    static QByteArray program_name;
    static char* argv[] = {nullptr, nullptr};
    if (!the_application) {
        program_name = name;
        argv[0] = program_name.data();
        the_application = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    return *the_application;
}

void end_road_application()
{
    if (!the_application)
        return;
    // The program's event loop ends as the end handler ends it.
    QTimer::singleShot(0, the_application, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete the_application;
    the_application = nullptr;
}

bool install_program_folder(const QString& program_folder, bool with_data_folder)
{
    const QString source = QStringLiteral(TAMSEL_SOURCE_DIR "/data/");
    if (!copy_tree(source + QStringLiteral("program"), program_folder))
        return false;
    return !with_data_folder || copy_tree(source + QStringLiteral("kv"), program_folder + QStringLiteral("/kv"));
}

program_road::program_road(QString command_line, QString program_folder, QString settings_folder,
                           std::function<void(const QString&)> on_unscripted_prompt)
    : prompts(std::move(on_unscripted_prompt)),
      store(std::move(settings_folder)),
      context{windows, prompts, desktop, processes, store, log, std::move(command_line),
              program_folder.endsWith(u'/') ? program_folder : program_folder + u'/', 1}
{
    reset_shared_state();
    windows.set_end_handler([this] { ++end_calls; });
    // The windows of the program, registered as the program registers them.
    startup::register_startup_windows(context);
    quiz_ui::register_quiz_windows(context, services);
    chooser::register_results_window(context);
    ui::chooser_services chooser;
    chooser.random = [] { return 0.5; };
    chooser.clock = [this] { return clock.now(); };
    ui::register_pick_a_quiz(context, chooser);
    Security::register_window(context);
}

program_road::~program_road()
{
    armed_.clear();
    for (const QString& name : windows.loaded())
        windows.unload(name);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reset_shared_state();
}

bool program_road::fail(const QString& why)
{
    failure_ = why;
    return false;
}

bool program_road::wait_until(const std::function<bool()>& condition, int timeout_ms)
{
    return tamsel::testing::process_events_until(condition, timeout_ms);
}

Welcome* program_road::welcome() const { return windows.find_as<Welcome>(kWelcome); }
ui::pick_a_quiz* program_road::chooser() const { return windows.find_as<ui::pick_a_quiz>(kChooser); }
quiz_ui::quest* program_road::question() const { return windows.find_as<quiz_ui::quest>(kQuestion); }
quiz_ui::theanswer* program_road::answer() const { return windows.find_as<quiz_ui::theanswer>(kAnswer); }
finalscore_window* program_road::results() const { return windows.find_as<finalscore_window>(kResults); }

QStringList program_road::shown_windows() const
{
    QStringList shown;
    for (const QString& name : windows.loaded())
        if (windows.is_shown(name))
            shown << name;
    return shown;
}

bool program_road::start()
{
    Module1::Main(context);
    if (windows.ending())
        return fail(QStringLiteral("the program ended at its start"));
    if (!wait_until([this] { return windows.is_shown(kWelcome) && !windows.is_loaded(QStringLiteral("loading")); }))
        return fail(QStringLiteral("the welcome window did not show; shown: ") + shown_windows().join(u' '));
    return true;
}

bool program_road::open_chooser()
{
    Welcome* w = welcome();
    if (!w || !windows.is_shown(kWelcome))
        return fail(QStringLiteral("no welcome window to start from"));
    w->cmd_start_real->click();
    if (!wait_until([this] { return windows.is_shown(kChooser) && !windows.is_shown(kWelcome); }))
        return fail(QStringLiteral("the chooser did not open; shown: ") + shown_windows().join(u' '));
    return true;
}

bool program_road::start_quiz(const quiz_setup& setup)
{
    ui::pick_a_quiz* c = chooser();
    if (!c || !windows.is_shown(kChooser))
        return fail(QStringLiteral("no chooser to start a quiz from"));
    c->txtstudentname->setText(setup.student);
    c->random_questions->setChecked(false);
    c->random_answers->setChecked(false);
    c->answer_when_wrong->setChecked(setup.answer_when_wrong);
    c->answer_when_right->setChecked(false);
    c->askwrong->setChecked(setup.ask_wrong);
    if (c->timeron->isChecked() != (setup.timed_minutes > 0))
        c->timeron->click();
    if (setup.timed_minutes > 0)
        c->timeamount->setText(QString::number(setup.timed_minutes));
    c->which_quiz[setup.quiz - 1]->click();
    c->howmanyq->setText(QString::number(setup.count));
    bool cancel = false;
    c->howmanyq_Validate(cancel);
    if (cancel)
        return fail(QStringLiteral("the chooser refused the count %1").arg(setup.count));
    c->Command1->click();
    if (!wait_until([this] { return page_shown(1); }))
        return fail(QStringLiteral("the first question did not show; shown: ") + shown_windows().join(u' '));
    return true;
}

bool program_road::page_shown(int position) const
{
    const quiz_ui::quest* window = question();
    return window && windows.is_shown(kQuestion) && !windows.is_shown(kAnswer)
           && quiz_run.current_position == position
           && window->WebBrowser1->state() == quiz_ui::page_view::load_state::loaded && !window->reading_page();
}

bool program_road::run_script(const QString& script, QVariant* result)
{
    quiz_ui::quest* window = question();
    if (!window)
        return fail(QStringLiteral("no question window"));
    auto value = std::make_shared<std::optional<QVariant>>();
    window->WebBrowser1->run_in_page(script, [value](const QVariant& v) { *value = v; });
    if (!wait_until([value] { return value->has_value(); }, 10000))
        return fail(QStringLiteral("the page did not answer a script"));
    if (result)
        *result = **value;
    return true;
}

void program_road::close_next_answer_window()
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    auto reading = std::make_shared<bool>(false);
    QPointer<QTimer> guard(poll);
    QObject::connect(poll, &QTimer::timeout, poll, [this, guard, reading] {
        quiz_ui::theanswer* window = answer();
        if (*reading || !window || !windows.is_shown(kAnswer)
            || window->Text1->state() != quiz_ui::page_view::load_state::loaded)
            return;
        *reading = true;
        QPointer<quiz_ui::theanswer> target(window);
        window->Text1->run_in_page(
            QStringLiteral("document.body ? document.body.innerText : ''"), [this, guard, target](const QVariant& text) {
                if (!guard)
                    return;
                answer_pages_ << text.toString();
                guard->stop();
                // Close from the event loop, not from inside the engine's task.
                QTimer::singleShot(0, guard, [target] {
                    if (target)
                        target->Closeb->click();
                });
            });
    });
    poll->start();
    armed_.emplace_back(poll);
}

bool program_road::answer_position(int position, reply how, bool answer_window_expected)
{
    if (!wait_until([&] { return page_shown(position); }))
        return fail(QStringLiteral("position %1 did not show; shown: %2")
                        .arg(position)
                        .arg(shown_windows().join(u' ')));
    QVariant done;
    if (!run_script(answer_script(current_question, how), &done))
        return false;
    if (done.toString() == u"missing")
        return fail(QStringLiteral("position %1: the page has no input for the answer (%2)")
                        .arg(position)
                        .arg(current_question.question_kind));
    const qsizetype pages_before = answer_pages_.size();
    if (answer_window_expected)
        close_next_answer_window();
    question()->cmd_buttons[0]->click();
    if (answer_window_expected
        && !wait_until([&] { return answer_pages_.size() > pages_before && !windows.is_shown(kAnswer); }))
        return fail(QStringLiteral("position %1: the answer window did not come and go").arg(position));
    return true;
}

bool program_road::answer_run(const QList<reply>& replies, bool answer_window_on_wrong)
{
    for (int p = 1; p <= replies.size(); ++p) {
        const reply how = replies[p - 1];
        if (!answer_position(p, how, answer_window_on_wrong && how != reply::right))
            return false;
    }
    return wait_for_results();
}

bool program_road::wait_for_results()
{
    if (!wait_until([this] { return results() && windows.is_shown(kResults) && !windows.is_loaded(kQuestion); }))
        return fail(QStringLiteral("the results window did not stand alone; loaded: ") + windows.loaded().join(u' '));
    return true;
}

bool program_road::retake()
{
    finalscore_window* w = results();
    if (!w)
        return fail(QStringLiteral("no results window to retake from"));
    w->cmd_retake->click();
    if (!wait_until([this] { return page_shown(1) && !windows.is_loaded(kResults); }))
        return fail(QStringLiteral("the retake did not show its first question; loaded: ")
                    + windows.loaded().join(u' '));
    return true;
}

bool program_road::quit_results()
{
    finalscore_window* w = results();
    if (!w)
        return fail(QStringLiteral("no results window to quit"));
    w->Command1->click();
    if (!wait_until([this] { return windows.is_shown(kWelcome) && !windows.is_loaded(kResults); }))
        return fail(QStringLiteral("Quit did not bring the welcome window back; loaded: ")
                    + windows.loaded().join(u' '));
    return true;
}

bool program_road::show_listed_answer(int row)
{
    finalscore_window* w = results();
    if (!w || row >= w->List1->count())
        return fail(QStringLiteral("no results line %1").arg(row));
    const qsizetype pages_before = answer_pages_.size();
    close_next_answer_window();
    w->List1->setCurrentRow(row);
    w->show_question_details();
    if (!wait_until([&] { return answer_pages_.size() > pages_before && !windows.is_shown(kAnswer); }))
        return fail(QStringLiteral("the answer page of results line %1 did not come and go").arg(row));
    return true;
}

std::vector<int16> program_road::asked_entries() const
{
    std::vector<int16> entries;
    for (int p = 1; p <= quiz_run.questions_to_ask; ++p)
        entries.push_back(finalscore::entry_of_position(static_cast<int16>(p)));
    return entries;
}

int program_road::runs_counted() const
{
    return setting_number(read_setting(store, setting_key::num_times, test_header.test_id));
}

}  // namespace tamsel::e2e
