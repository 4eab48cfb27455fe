#include "platform/error_log.h"
#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

using namespace tamsel;

namespace {

const QDateTime kWhen(QDate(2026, 3, 7), QTime(14, 5, 9));

TEST(ErrorLog, LineHasTheFixedFormat)
{
    EXPECT_EQ(error_log_line(kWhen, "show_quest()", "quest3", 53, "File not found"),
              QStringLiteral("3/7/2026 2:05:09 PM - show_quest() - quest353 - File not found - "));
    EXPECT_EQ(error_log_line(kWhen, "cmd_launch_sim()", "quest3", 53, "File not found", true),
              QStringLiteral("3/7/2026 2:05:09 PM - cmd_launch_sim() - quest3 - 53 - File not found - "));
    EXPECT_EQ(log_timestamp(QDateTime(QDate(2026, 12, 31), QTime(0, 0, 0))),
              QStringLiteral("12/31/2026 12:00:00 AM"));
}

TEST(ErrorLog, RunLogsAFailedStepAndGoesOn)
{
    tamsel::testing::work_folder work;
    error_log log;
    log.set_clock([] { return kWhen; });
    int steps = 0;
    log.run("Welcome form load()", "Welcome", [&]() -> step_result {
        ++steps;
        return step_error::of(error_code::file_not_found, "oemsplash.jpg");
    });
    log.run("Welcome form load()", "Welcome", [&]() -> step_result {
        ++steps;
        return std::nullopt;
    });
    EXPECT_EQ(steps, 2);
    ASSERT_EQ(log.appended().size(), 1);
    EXPECT_EQ(work.read("error.log"),
              "3/7/2026 2:05:09 PM - Welcome form load() - Welcome53 - File not found: oemsplash.jpg - \n");
}

TEST(ErrorLog, AnUnwritableLogLosesTheLineButNotTheProgram)
{
    tamsel::testing::work_folder work;
    work.write("error.log/inside", "a folder where the log should be");
    error_log log;
    log.append("p()", "s", step_error::of(error_code::bad_value));
    EXPECT_EQ(log.appended().size(), 1);
}


// A named pipe or a link at the log's name is not our log: the program never
// waits on the pipe (it would never show a window) nor appends to a linked
// file; the thing is kept aside, the new log says so, and the line is in it.
TEST(ErrorLog, APipeOrLinkAtTheLogsNameIsKeptAsideAndTheLineWritten)
{
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "named pipe" : "link");
        tamsel::testing::work_folder work;
        tamsel::testing::temporary_folder outside;
        outside.write("passwd", "root:x:0:0\n");
        std::optional<tamsel::testing::named_pipe> fifo;
        if (pipe)
            fifo.emplace(work.file("error.log"));
        else
            ASSERT_TRUE(QFile::link(outside.file("passwd"), work.file("error.log")));
        error_log log;
        log.set_clock([] { return kWhen; });
        log.append("Welcome form load()", "Welcome", step_error::of(error_code::file_not_found, "oemsplash.jpg"));
        if (fifo) {
            EXPECT_FALSE(fifo->blocked_a_reader());
        }
        EXPECT_EQ(outside.read("passwd"), "root:x:0:0\n");
        EXPECT_FALSE(QFileInfo(work.file("error.log")).isSymLink());
        const QList<QByteArray> lines = work.read("error.log").split('\n');
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[0].contains("oemsplash.jpg"));
        EXPECT_TRUE(lines[1].contains("error.log.damaged")) << lines[1].toStdString();
        EXPECT_TRUE(QFileInfo::exists(work.file("error.log.damaged")) || QFileInfo(work.file("error.log.damaged")).isSymLink());
    }
}

// A copy killed in the middle of an append leaves half a line at the end
// of the log: the next entry starts on a line of its own instead of running
// on from it. A log that ends with its line end gets no empty line.
TEST(ErrorLog, AnEntryAfterHalfALineStartsOnALineOfItsOwn)
{
    const QByteArray entry =
        "3/7/2026 2:05:09 PM - Welcome form load() - Welcome53 - File not found: oemsplash.jpg - \n";
    const struct {
        const char* name;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"half a line", "3/7/2026 2:05:08 PM - save_his", "3/7/2026 2:05:08 PM - save_his\n" + entry},
        {"half a line ending in CR", "3/7/2026 2:05:08 PM - save_his\r",
         "3/7/2026 2:05:08 PM - save_his\r\n" + entry},
        {"a whole line", "3/7/2026 2:05:08 PM - p() - s62 - x - \n",
         "3/7/2026 2:05:08 PM - p() - s62 - x - \n" + entry},
        {"an empty log", "", entry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tamsel::testing::work_folder work;
        work.write("error.log", c.before);
        error_log log;
        log.set_clock([] { return kWhen; });
        log.append("Welcome form load()", "Welcome",
                   step_error::of(error_code::file_not_found, "oemsplash.jpg"));
        EXPECT_EQ(work.read("error.log"), c.after);
    }
}

}  // namespace
