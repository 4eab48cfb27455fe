#include "platform/file_writes.h"
#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tamsel;
using tamsel::testing::lock_held_elsewhere;
using tamsel::testing::named_pipe;
using tamsel::testing::plant;
using tamsel::testing::plant_targets;
using tamsel::testing::planted;
using tamsel::testing::small_disk;
using tamsel::testing::temporary_folder;

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

// The links the tests plant point into outside: at its "passwd", at
// "made-by-us" where nothing is, and at the folder itself.
plant_targets outside_targets(const temporary_folder& outside)
{
    return {outside.file(QStringLiteral("passwd")), outside.file(QStringLiteral("made-by-us")), outside.path()};
}

bool is_link(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// On a full disk neither a whole write nor an append loses the old file or
// leaves half a file behind; the error names the file. Writes of under 16
// KiB matter most: a buffered writer holds them until its last flush.
TEST(FileWrites, AFullDiskKeepsTheOldFileAndSaysSo)
{
    small_disk disk(64);
    TAMSEL_NEED_SMALL_DISK(disk);
    const QString path = disk.file(QStringLiteral("history.htm"));
    const QByteArray old = "<html>old report</html>\r\n";
    ASSERT_TRUE(file_writes::write_whole(path, old).ok());
    disk.fill();

    for (const qsizetype size : {qsizetype{100}, qsizetype{10'000}, qsizetype{200'000}}) {
        SCOPED_TRACE(size);
        const file_writes::outcome whole = file_writes::write_whole(path, QByteArray(size, 'n'));
        ASSERT_FALSE(whole.ok());
        EXPECT_EQ(whole.error->number, static_cast<int>(error_code::file_not_written));
        EXPECT_TRUE(whole.error->description.contains(path)) << whole.error->description.toStdString();
        EXPECT_EQ(QFileInfo(path).size(), old.size());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old);
        EXPECT_EQ(entries(disk.path()), (QStringList{QStringLiteral("filler"), QStringLiteral("history.htm")}))
            << "no new file left behind";
    }

    const file_writes::outcome appended = file_writes::append(path, QByteArray(10'000, 'a'));
    EXPECT_FALSE(appended.ok());
}

// What lies at a name and is not a regular file is not the program's file:
// it is never written through, never waited on; it is kept aside and a file
// of the program's own takes the name. Both ways of writing, each thing.
TEST(FileWrites, ALinkPipeOrDeviceAtTheNameIsKeptAsideNotWrittenThrough)
{
    const planted things[] = {planted::link_to_file, planted::dangling_link, planted::link_to_folder, planted::pipe};
    for (const bool whole : {true, false}) {
        for (const planted thing : things) {
            SCOPED_TRACE(std::string(tamsel::testing::planted_name(thing)) + (whole ? ", write_whole" : ", append"));
            temporary_folder outside;
            temporary_folder work;
            outside.write(QStringLiteral("passwd"), "root:x:0:0\n");
            const QString name = work.file(QStringLiteral("testing.log"));
            std::unique_ptr<named_pipe> pipe;
            ASSERT_TRUE(plant(thing, name, outside_targets(outside), pipe));

            const file_writes::outcome written = whole ? file_writes::write_whole(name, "ours\r\n")
                                                       : file_writes::append(name, "ours\r\n");
            ASSERT_TRUE(written.ok()) << written.error->description.toStdString();
            if (pipe) {
                EXPECT_FALSE(pipe->blocked_a_reader()) << "the write waited on the pipe or wrote into it";
            }
            EXPECT_EQ(outside.read(QStringLiteral("passwd")), "root:x:0:0\n");
            EXPECT_FALSE(QFileInfo::exists(outside.file(QStringLiteral("made-by-us"))));
            EXPECT_EQ(entries(outside.path()), QStringList{QStringLiteral("passwd")});
            EXPECT_FALSE(is_link(name));
            EXPECT_TRUE(QFileInfo(name).isFile());
            EXPECT_EQ(work.read(QStringLiteral("testing.log")), "ours\r\n");
            ASSERT_TRUE(written.aside.has_value());
            EXPECT_EQ(written.aside->kept, name + QStringLiteral(".damaged"));
            EXPECT_TRUE(written.aside->log_detail.contains(name));
            if (thing == planted::pipe)
                EXPECT_TRUE(written.aside->log_detail.contains(QStringLiteral("named pipe")));
            else
                EXPECT_TRUE(is_link(name + QStringLiteral(".damaged")));
        }
    }
}

// A folder at the name may hold the user's own files: it stays, and the
// write fails saying so.
TEST(FileWrites, AFolderAtTheNameStaysAndTheWriteFails)
{
    temporary_folder work;
    work.write(QStringLiteral("history.htm/mine.txt"), "mine");
    const QString name = work.file(QStringLiteral("history.htm"));
    for (const bool whole : {true, false}) {
        const file_writes::outcome written =
            whole ? file_writes::write_whole(name, "x") : file_writes::append(name, "x");
        ASSERT_FALSE(written.ok());
        EXPECT_TRUE(written.error->description.contains(QStringLiteral("folder")));
        EXPECT_EQ(work.read(QStringLiteral("history.htm/mine.txt")), "mine");
        EXPECT_EQ(entries(work.path()), QStringList{QStringLiteral("history.htm")});
    }
}

// A replaced file keeps the permissions the user gave the old one.
TEST(FileWrites, AReplacedFileKeepsItsPermissions)
{
    temporary_folder work;
    const QString name = work.file(QStringLiteral("70123.PAT.results"));
    work.write(QStringLiteral("70123.PAT.results"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), 0640), 0);
    ASSERT_TRUE(file_writes::write_whole(name, "new").ok());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(work.read(QStringLiteral("70123.PAT.results")), "new");
}

// A lock held by another copy of the program makes a second one wait only
// up to the time-out, then fail with a reason; once it is given back, the
// lock comes at once.
// The rename is made durable: the folder is synced once the new file is at
// its name.
TEST(FileWrites, TheFolderIsSyncedAfterTheRename)
{
    temporary_folder folder;
    folder.write(QStringLiteral("report.htm"), "old");
    QStringList synced;
    QByteArray at_sync;
    file_writes::set_folder_sync_observer([&](const QString& path) {
        synced << path;
        at_sync = folder.read(QStringLiteral("report.htm"));
    });
    const bool written = file_writes::write_whole(folder.file(QStringLiteral("report.htm")), "new").ok();
    file_writes::set_folder_sync_observer({});
    ASSERT_TRUE(written);
    EXPECT_EQ(synced, QStringList{folder.path()});
    EXPECT_EQ(at_sync, "new");
}

// A save killed between naming its new file and the rename leaves
// "<name>.new-XXXXXX" beside the file: the next lock of that file removes
// it, and only it (not other files' leftovers, not names of another form,
// not a folder).
TEST(FileWrites, TheNextLockOfAFileRemovesWhatAKilledSaveLeft)
{
    temporary_folder folder;
    const QStringList kept = {QStringLiteral("a.results"), QStringLiteral("a.results.new-0a1b2"),
                              QStringLiteral("a.results.new-zzzzzz"), QStringLiteral("b.results.new-0a1b2c")};
    for (const QString& name : kept)
        folder.write(name, "x");
    folder.write(QStringLiteral("a.results.new-00ff00"), QByteArray(1000, 'x'));
    folder.write(QStringLiteral("a.results.new-123abc"), "x");
    QDir().mkdir(folder.file(QStringLiteral("a.results.new-abcdef")));
    {
        const file_writes::file_lock lock(folder.file(QStringLiteral("a.results")));
        ASSERT_TRUE(lock.locked());
    }
    QStringList expected = kept;
    expected << QStringLiteral("a.results.new-abcdef");
    expected.sort();
    EXPECT_EQ(entries(folder.path()), expected);
}

// Every file written whole, also one that no caller locks (testing.log, the
// lab hand-over files): its next save removes what a killed save of it left,
// and only that. A save inside a lock that this thread holds on the folder
// goes on under it at once, never waiting for its own lock.
TEST(FileWrites, EveryWholeWriteRemovesWhatAKilledSaveOfItLeft)
{
    temporary_folder folder;
    folder.write(QStringLiteral("testing.log"), "old\r\n");
    folder.write(QStringLiteral("testing.log.new-0a1b2c"), "killed before its rename");
    folder.write(QStringLiteral("error.log.new-0a1b2c"), "another file's");
    ASSERT_TRUE(file_writes::write_whole(folder.file(QStringLiteral("testing.log")), "new\r\n").ok());
    EXPECT_EQ(entries(folder.path()),
              (QStringList{QStringLiteral("error.log.new-0a1b2c"), QStringLiteral("testing.log")}));
    EXPECT_EQ(folder.read(QStringLiteral("testing.log")), "new\r\n");

    folder.write(QStringLiteral("out.ini.new-00ff00"), "killed before its rename");
    file_writes::file_lock::set_timeout(300);
    {
        const file_writes::file_lock held(folder.file(QStringLiteral("70123.PAT.results")));
        ASSERT_TRUE(held.locked());
        QElapsedTimer took;
        took.start();
        const file_writes::outcome written =
            file_writes::write_whole(folder.file(QStringLiteral("out.ini")), "x");
        EXPECT_TRUE(written.ok()) << written.error->description.toStdString();
        EXPECT_LT(took.elapsed(), 250) << "the save waited for the lock its own thread holds";
        const file_writes::file_lock nested(folder.file(QStringLiteral("history.htm")));
        EXPECT_TRUE(nested.locked());
    }
    file_writes::file_lock::set_timeout(5000);
    EXPECT_EQ(entries(folder.path()),
              (QStringList{QStringLiteral("error.log.new-0a1b2c"), QStringLiteral("out.ini"),
                           QStringLiteral("testing.log")}));
}

// The writer holds the folder's lock from open to commit: while another
// copy holds it, a whole write waits only up to the time-out and fails with
// the reason, leaving the old file as it was (its new file is never taken
// for a leftover by the other copy's lock).
TEST(FileWrites, AWholeWriteWaitsForTheLockOfAnotherCopy)
{
    temporary_folder work;
    work.write(QStringLiteral("testing.log"), "old");
    file_writes::file_lock::set_timeout(300);
    lock_held_elsewhere other(work.file(QStringLiteral("history.htm")));
    ASSERT_TRUE(other.holds());
    const file_writes::outcome written =
        file_writes::write_whole(work.file(QStringLiteral("testing.log")), "new");
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.error->description.contains(QStringLiteral("another copy")))
        << written.error->description.toStdString();
    EXPECT_EQ(work.read(QStringLiteral("testing.log")), "old");
    other.wait();
    EXPECT_TRUE(file_writes::write_whole(work.file(QStringLiteral("testing.log")), "new").ok());
    file_writes::file_lock::set_timeout(5000);
}

// A name the program deletes: only its own regular file goes. A link (the
// link is moved, its target never touched), a dangling link or a pipe is
// kept aside and told for the log; a folder stays and the delete fails.
TEST(FileWrites, ARemoveDeletesOnlyTheProgramsOwnFile)
{
    const struct {
        const char* name;
        bool own_file;
        std::optional<planted> what;
    } things[] = {
        {"nothing", false, std::nullopt},
        {"own file", true, std::nullopt},
        {"link to a file outside", false, planted::link_to_file},
        {"dangling link", false, planted::dangling_link},
        {"named pipe", false, planted::pipe},
        {"folder", false, planted::folder},
    };
    for (const auto& t : things) {
        SCOPED_TRACE(t.name);
        temporary_folder outside;
        temporary_folder work;
        outside.write(QStringLiteral("passwd"), "root:x:0:0\n");
        const QString name = work.file(QStringLiteral("70123.PAT.categ.results"));
        const QString kept = name + QStringLiteral(".damaged");
        std::unique_ptr<named_pipe> pipe;
        if (t.own_file) {
            work.write(QStringLiteral("70123.PAT.categ.results"), "True\r\n");
        } else if (t.what) {
            ASSERT_TRUE(plant(*t.what, name, outside_targets(outside), pipe));
        }
        work.write(QStringLiteral("70123.PAT.categ.results.new-0a1b2c"), "killed before its rename");

        const file_writes::outcome removed = file_writes::remove_file(name);

        EXPECT_EQ(outside.read(QStringLiteral("passwd")), "root:x:0:0\n");
        EXPECT_EQ(entries(outside.path()), QStringList{QStringLiteral("passwd")});
        if (pipe) {
            EXPECT_FALSE(pipe->blocked_a_reader());
        }
        const bool not_ours = t.what && t.what != planted::folder;
        if (t.what == planted::folder) {
            ASSERT_FALSE(removed.ok());
            EXPECT_TRUE(removed.error->description.contains(QStringLiteral("folder")));
            EXPECT_EQ(work.read(QStringLiteral("70123.PAT.categ.results/mine.txt")), "mine");
            EXPECT_FALSE(removed.aside.has_value());
        } else {
            EXPECT_TRUE(removed.ok()) << removed.error->description.toStdString();
            EXPECT_FALSE(QFileInfo::exists(name) || QFileInfo(name).isSymLink());
        }
        if (not_ours) {
            ASSERT_TRUE(removed.aside.has_value());
            EXPECT_EQ(removed.aside->kept, kept);
            const step_result logged = removed.aside_error();
            ASSERT_TRUE(logged.has_value());
            EXPECT_TRUE(logged->description.contains(name)) << logged->description.toStdString();
            EXPECT_TRUE(logged->description.contains(kept)) << logged->description.toStdString();
            EXPECT_EQ(is_link(kept), t.what != planted::pipe);
            if (t.what == planted::link_to_file) {
                EXPECT_EQ(QFile::symLinkTarget(kept), outside.file(QStringLiteral("passwd")));
            }
        } else {
            EXPECT_FALSE(removed.aside.has_value());
            EXPECT_FALSE(QFileInfo::exists(kept));
        }
        EXPECT_FALSE(QFileInfo::exists(name + QStringLiteral(".new-0a1b2c")))
            << "the leftover of a killed save stays";
    }
}

TEST(FileWrites, ALockHeldElsewhereTimesOutInsteadOfWaitingForEver)
{
    temporary_folder work;
    const QString name = work.file(QStringLiteral("history.htm"));
    file_writes::file_lock::set_timeout(300);
    lock_held_elsewhere other(name);
    ASSERT_TRUE(other.holds());
    {
        QElapsedTimer waited;
        waited.start();
        const file_writes::file_lock second(name);
        EXPECT_FALSE(second.locked());
        EXPECT_LT(waited.elapsed(), 1000);
        EXPECT_EQ(second.problem().number, static_cast<int>(error_code::file_not_written));
        EXPECT_TRUE(second.problem().description.contains(QStringLiteral("another copy")));
    }
    other.wait();
    EXPECT_TRUE(file_writes::file_lock(name).locked()) << "the lock of a copy that ended is free";
    EXPECT_EQ(entries(work.path()), QStringList()) << "no lock file is left behind";
    file_writes::file_lock::set_timeout(5000);
}

}  // namespace
