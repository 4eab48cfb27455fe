// Module1.Main and the welcome window's Load: the start-up sequence on a
// fixture bank, an unknown test id, the splash, the study saver command
// line, damaged edition files and settings.

#include "startup/loading.h"
#include "startup_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>

using namespace tamsel;
using tamsel::testing::startup_test;

namespace {

// Names of the browser engine's threads in this process: none may exist
// before a page is first shown.
QStringList engine_threads()
{
    QStringList found;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromUtf8(comm.readAll()).trimmed();
        if (name.startsWith(QStringLiteral("Chrome")) || name.startsWith(QStringLiteral("ThreadPool")))
            found << name;
    }
    return found;
}

class StartupSequence : public startup_test {};

TEST_F(StartupSequence, LoadsTheTestAndShowsTheWelcomeWindow)
{
    QStringList unloaded;
    QObject::connect(&world.windows, &ui::window_registry::window_unloaded,
                     [&](const QString& name) { unloaded << name; });
    start();

    Welcome* w = welcome();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(world.windows.is_shown(QStringLiteral("MDI_MAIN")));
    EXPECT_TRUE(world.windows.is_shown(QStringLiteral("Welcome")));
    EXPECT_EQ(world.windows.find(QStringLiteral("MDI_MAIN"))->windowTitle(), QStringLiteral("Tamsel Practice Test"));
    // Captions, with the blank where no title word stands.
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Practice Test for: Fixture 13"));
    EXPECT_EQ(w->test_name->text(), QStringLiteral("Fixture 13"));
    EXPECT_EQ(w->txtTestDescription->text(), QStringLiteral("Fixture bank of 13 questions"));
    EXPECT_EQ(w->lRelease->text(), QStringLiteral("1.13"));
    EXPECT_EQ(w->author_name2->text(), QStringLiteral("author@example.com"));
    EXPECT_FALSE(w->cmd_start_real->isHidden());
    EXPECT_TRUE(w->Start_Quiz->isHidden());
    EXPECT_TRUE(w->lblFeedback->isHidden());
    EXPECT_TRUE(w->lblOEMGreeting->isHidden());
    // Rounding, numbering, the default quiz size.
    EXPECT_EQ(question_count, 12);
    EXPECT_EQ(quiz_run.questions_to_ask, 3);
    EXPECT_EQ(question_table[13].question_id, 13);
    EXPECT_EQ(question_table[13].quiz_number, 1);
    EXPECT_EQ(question_table[2000].quiz_number, 4);
    // Folders and edition values.
    EXPECT_EQ(settings.program_folder, world.program_path());
    EXPECT_EQ(settings.data_folder, world.program_path() + QStringLiteral("kv/"));
    EXPECT_EQ(settings.edition_name, QStringLiteral("kv"));
    EXPECT_EQ(settings.feedback_address, QStringLiteral("qc_kv@example.com"));
    // The splash ran, was waited for and is gone.
    EXPECT_EQ(settings.first_start, 0);
    EXPECT_EQ(settings.modal_wait, 0);
    EXPECT_FALSE(world.windows.is_loaded(QStringLiteral("loading")));
    EXPECT_EQ(unloaded, QStringList({"loading", "loading"}));
    // The write probe, and the one log line of the missing OEM picture.
    EXPECT_EQ(world.work.read(QStringLiteral("file.wrt")), QByteArray("TEST\n"));
    const QStringList lines = log_lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" - Welcome form load() - Welcome53 - File not found")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("oemsplash.jpg")));
    EXPECT_TRUE(world.prompts.prompts().isEmpty());
    EXPECT_EQ(world.end_calls, 0);
    EXPECT_TRUE(engine_threads().isEmpty()) << engine_threads().join(QLatin1Char(',')).toStdString();
}

TEST_F(StartupSequence, AnUnknownTestIdEndsTheProgramWithItsMessage)
{
    QStringList unloaded;
    QObject::connect(&world.windows, &ui::window_registry::window_unloaded,
                     [&](const QString& name) { unloaded << name; });
    world.prompts.then_answer(ui::answer::ok);
    start(QStringLiteral("A90013"));
    EXPECT_EQ(world.prompts.transcript(),
              QStringList({"Tamsel Practice Zedud|Please Use the Shortcuts on the Start Menu to run the "
                           "Practice tests."}));
    EXPECT_EQ(world.end_calls, 1);
    EXPECT_TRUE(world.windows.ending());
    EXPECT_FALSE(world.windows.is_shown(QStringLiteral("Welcome")));
    // No unload handler ran (the splash's own timer closed it before), and
    // nothing after the bank selection happened.
    EXPECT_EQ(unloaded, QStringList({"loading"}));
    EXPECT_TRUE(world.windows.is_loaded(QStringLiteral("MDI_MAIN")));
    EXPECT_FALSE(QFileInfo::exists(world.work.file(QStringLiteral("file.wrt"))));
}

TEST_F(StartupSequence, TheSplashAnimatesSixTicksOnTheFirstStartOnly)
{
    world.context.splash_tick_ms = 300;
    QStringList labels;
    QObject::connect(&world.windows, &ui::window_registry::window_loaded, [&](const QString& name) {
        if (auto* splash = world.windows.find_as<loading>(name))
            QObject::connect(splash, &loading::ticked,
                             [&](int, const QString& label) { labels << QStringLiteral("[") + label + "]"; });
    });
    QElapsedTimer clock;
    clock.start();
    start();
    const qint64 first_start = clock.elapsed();
    EXPECT_EQ(labels, QStringList({"[.]", "[..]", "[...]", "[]", "[.]", "[..]"}));
    EXPECT_GE(first_start, 1700);

    // Loaded again (after a quiz run), the welcome window shows only the
    // standing splash: no tick, no wait.
    world.windows.unload(QStringLiteral("Welcome"));
    labels.clear();
    clock.restart();
    world.windows.show(QStringLiteral("Welcome"));
    EXPECT_TRUE(labels.isEmpty());
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(world.windows.is_shown(QStringLiteral("Welcome")));
    EXPECT_FALSE(world.windows.is_loaded(QStringLiteral("loading")));
}

TEST_F(StartupSequence, TheStudySaverCommandLineSkipsTheSplash)
{
    QStringList loaded;
    QObject::connect(&world.windows, &ui::window_registry::window_loaded,
                     [&](const QString& name) { loaded << name; });
    QStringList journal;
    world.windows.add(QStringLiteral("Security"), ui::placement::top_level,
                      [&] { return new tamsel::testing::stand_in_window(world.windows, journal); });
    start(QStringLiteral("aaaa90013"));
    EXPECT_EQ(loaded, QStringList({"MDI_MAIN", "Security", "Welcome"}));
    EXPECT_EQ(program.study_saver_mode, 1);
    EXPECT_EQ(settings.first_start, -1);
    EXPECT_TRUE(world.windows.is_shown(QStringLiteral("Security")));
    EXPECT_TRUE(world.windows.is_shown(QStringLiteral("Welcome")));
    EXPECT_EQ(question_count, 12);
}

TEST_F(StartupSequence, ALeadingBlankKeepsTheSplashAndNoSaverStarts)
{
    start(QStringLiteral(" aaaa90013"));
    EXPECT_EQ(program.study_saver_mode, 0);
    EXPECT_EQ(settings.first_start, 0);
    EXPECT_TRUE(world.windows.is_shown(QStringLiteral("Welcome")));
    // The saver's window is not built into this program yet: nothing asked
    // for it here.
    EXPECT_EQ(log_lines().size(), 1);
}

TEST_F(StartupSequence, DamagedEditionFilesAndSettingsKeepTheDesignedLook)
{
    world.work.write(QStringLiteral("oem.oem"), QByteArray("\0\1\2binary", 9));
    world.work.write(QStringLiteral("oemsplash.jpg"), QByteArray("not a picture"));
    world.write_program_file(QStringLiteral("kv.log"), QByteArray("\xff\xfe mrw_ but the logo is missing\n"));
    world.store.set(QStringLiteral("tamsel"), QStringLiteral("90013"), QStringLiteral("num_times"),
                    QStringLiteral("lots"));
    world.store.set(QStringLiteral("tamsel"), QStringLiteral("90013"), QStringLiteral("survey_done"),
                    QStringLiteral("\x01"));
    start();
    Welcome* w = welcome();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(world.windows.is_shown(QStringLiteral("Welcome")));
    EXPECT_TRUE(w->lblFeedback->isHidden());
    // The designed background stays; the partner logo place shows empty.
    EXPECT_FALSE(w->Image1->pixmap().isNull());
    EXPECT_FALSE(w->Image2->isHidden());
    EXPECT_TRUE(w->Image2->pixmap().isNull());
    const QString log = log_lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("oemsplash.jpg"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("oem.oem line 1"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("merrowlogo.jpg"))) << log.toStdString();
    for (const QString& line : log_lines())
        EXPECT_TRUE(line.contains(QStringLiteral(" - Welcome form load() - Welcome"))) << line.toStdString();
}

TEST_F(StartupSequence, AnExistingProbeFileIsLeftAsItIs)
{
    world.work.write(QStringLiteral("file.wrt"), QByteArray("older"));
    start();
    EXPECT_EQ(world.work.read(QStringLiteral("file.wrt")), QByteArray("older"));
}

}  // namespace
