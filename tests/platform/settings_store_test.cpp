#include "platform/file_writes.h"
#include "platform/settings_store.h"
#include "platform/text_files.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tamsel;

namespace {

TEST(SettingsStore, FreshProfileGivesTheDefaults)
{
    const memory_settings_store store;
    struct row {
        setting_key key;
        const char* expected;
    };
    const row rows[] = {
        {setting_key::savedfont, "12"},
        {setting_key::savedfontname, "Times New Roman"},
        {setting_key::putanswer, "top"},
        {setting_key::mailtype_question, "outlook"},
        {setting_key::mailtype_history, "web"},
        {setting_key::studentname, "STUDENT"},
        {setting_key::radio, "1"},
        {setting_key::showcatnames, "1"},
        {setting_key::EmbedWM, "0"},
        {setting_key::aspeed, "3"},
        {setting_key::cspeed, "6"},
        {setting_key::RandQuestions, "0"},
        {setting_key::num_times, "0"},
        {setting_key::survey_done, "no"},
        {setting_key::savesettings, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(setting_info(r.key).name.toString().toStdString());
        EXPECT_EQ(read_setting(store, r.key, QStringLiteral("70123")), QString::fromUtf8(r.expected));
    }
}

TEST(SettingsStore, IniStoreKeepsExactTextsPerApplicationAndTest)
{
    QTemporaryDir dir;
    {
        ini_settings_store store(dir.path());
        write_setting(store, setting_key::num_times, QStringLiteral(" 4"), QStringLiteral("70123"));
        write_setting(store, setting_key::show_answer_count, QStringLiteral("1"));
        write_setting(store, setting_key::savesettings, QStringLiteral("saved"));
    }
    const ini_settings_store again(dir.path());
    EXPECT_EQ(read_setting(again, setting_key::num_times, QStringLiteral("70123")), QStringLiteral(" 4"));
    EXPECT_EQ(read_setting(again, setting_key::num_times, QStringLiteral("70326")), QStringLiteral("0"));
    EXPECT_EQ(read_setting(again, setting_key::show_answer_count), QStringLiteral("1"));
    EXPECT_EQ(read_setting(again, setting_key::savesettings), QStringLiteral("saved"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("tamsel.ini")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("vozerovude.ini")));
}

// Settings that cannot be saved (here a file stands where the settings
// folder should be) are kept for the rest of the session, and the user is
// told once where they could not be saved. A later save that succeeds
// writes them too.
TEST(SettingsStore, ValuesThatCannotBeSavedAreKeptForTheSessionAndToldOnce)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("config"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = dir.filePath("config/tamsel");
    ini_settings_store store(folder);
    QList<settings_notice> told;
    store.set_notice_handler([&told](const settings_notice& notice) { told << notice; });

    write_setting(store, setting_key::studentname, QStringLiteral("BOB"));
    write_setting(store, setting_key::show_answer_count, QStringLiteral("1"));
    write_setting(store, setting_key::num_times, QStringLiteral(" 3"), QStringLiteral("70123"));
    write_setting(store, setting_key::next_tip, QStringLiteral("4"));
    EXPECT_EQ(read_setting(store, setting_key::studentname), QStringLiteral("BOB"));
    EXPECT_EQ(read_setting(store, setting_key::show_answer_count), QStringLiteral("1"));
    EXPECT_EQ(read_setting(store, setting_key::num_times, QStringLiteral("70123")), QStringLiteral(" 3"));
    EXPECT_EQ(read_setting(store, setting_key::next_tip), QStringLiteral("4"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].message.contains(folder)) << told[0].message.toStdString();
    EXPECT_TRUE(told[0].log.description.contains(folder));
    EXPECT_EQ(read_setting(ini_settings_store(folder), setting_key::studentname), QStringLiteral("STUDENT"))
        << "nothing reached the disk";

    // The way is free again: the next save writes what was kept as well.
    ASSERT_TRUE(blocker.remove());
    write_setting(store, setting_key::savedfont, QStringLiteral("14"));
    const ini_settings_store next_session(folder);
    EXPECT_EQ(read_setting(next_session, setting_key::studentname), QStringLiteral("BOB"));
    EXPECT_EQ(read_setting(next_session, setting_key::show_answer_count), QStringLiteral("1"));
    EXPECT_EQ(read_setting(next_session, setting_key::savedfont), QStringLiteral("14"));
    EXPECT_EQ(told.size(), 1);
}

// A folder at the settings file's name may hold the user's own files: it is
// never moved. The settings then cannot be saved: kept for the session, and
// the user is told once.
TEST(SettingsStore, AFolderAtTheSettingsFileNameStaysWhereItIs)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("vozerovude.ini");
    ASSERT_TRUE(QDir().mkpath(ini));
    QFile mine(ini + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    ini_settings_store store(dir.path());
    QList<settings_notice> told;
    store.set_notice_handler([&told](const settings_notice& notice) { told << notice; });
    write_setting(store, setting_key::studentname, QStringLiteral("BOB"));
    write_setting(store, setting_key::next_tip, QStringLiteral("4"));
    EXPECT_EQ(read_setting(store, setting_key::studentname), QStringLiteral("BOB"));
    EXPECT_TRUE(QFileInfo(ini).isDir());
    EXPECT_TRUE(QFileInfo::exists(ini + QStringLiteral("/notes.txt")));
    EXPECT_FALSE(QFileInfo::exists(ini + QStringLiteral(".damaged")));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].message.contains(QStringLiteral("could not be saved"))) << told[0].message.toStdString();
}

// A settings file that is a named pipe, or far too large to be one, is never
// read (defaults), and is kept aside before the first save writes a new one;
// the user is told once.
TEST(SettingsStore, ASettingsFileThatIsNoFileOrTooLargeIsKeptAside)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("vozerovude.ini");
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "named pipe" : "too large");
        QFile::remove(ini);
        std::optional<tamsel::testing::named_pipe> fifo;
        if (pipe) {
            fifo.emplace(ini);
        } else {
            QFile big(ini);
            ASSERT_TRUE(big.open(QIODevice::WriteOnly));
            big.write("[stuff]\nstudentname=EVE\n");
            ASSERT_TRUE(big.resize(100 * 1024 * 1024));  // sparse: no disk is used
        }
        ini_settings_store store(dir.path());
        QList<settings_notice> told;
        store.set_notice_handler([&told](const settings_notice& notice) { told << notice; });
        EXPECT_EQ(read_setting(store, setting_key::studentname), QStringLiteral("STUDENT"));
        write_setting(store, setting_key::studentname, QStringLiteral("BOB"));
        if (fifo) {
            EXPECT_FALSE(fifo->blocked_a_reader());
        }
        const QString aside = ini + (pipe ? QStringLiteral(".damaged") : QStringLiteral(".damaged-2"));
        EXPECT_TRUE(QFileInfo::exists(aside));
        EXPECT_EQ(read_setting(ini_settings_store(dir.path()), setting_key::studentname), QStringLiteral("BOB"));
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].message.contains(aside));
    }
}

// A settings file that an editor saved in another encoding is read in it,
// and the first save keeps the file byte for byte before the same letters
// are written in UTF-8; the message and the log say what happened, once.
TEST(SettingsStore, ASettingsFileInAnotherEncodingKeepsItsLetters)
{
    const QString text = QStringLiteral("[order]\r\nemail=j\u00e9r\u00f4me@example.com\r\n[stuff]\r\nstudentname=J\u00c9R\u00d4ME\r\n");
    const auto utf16 = [&text](bool little) {
        QByteArray bytes = little ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
        for (const QChar c : text) {
            const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xFF);
            bytes += little ? QByteArray{&lo, 1} + QByteArray{&hi, 1} : QByteArray{&hi, 1} + QByteArray{&lo, 1};
        }
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        const char* encoding;
    } files[] = {
        {"Latin-1", text.toLatin1(), "Latin-1"},
        {"UTF-16 little-endian", utf16(true), "UTF-16"},
        {"UTF-16 big-endian", utf16(false), "UTF-16"},
        {"UTF-16 little-endian without a byte-order mark", utf16(true).mid(2), "UTF-16"},
        {"UTF-16 big-endian without a byte-order mark", utf16(false).mid(2), "UTF-16"},
        {"UTF-8 with a byte-order mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), "byte-order mark"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        QTemporaryDir dir;
        const QString ini = dir.filePath("vozerovude.ini");
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.bytes);
        file.close();

        ini_settings_store store(dir.path());
        QList<settings_notice> told;
        store.set_notice_handler([&told](const settings_notice& notice) { told << notice; });
        EXPECT_EQ(read_setting(store, setting_key::email), QStringLiteral("j\u00e9r\u00f4me@example.com"));
        EXPECT_TRUE(told.isEmpty()) << "a read changes nothing";

        write_setting(store, setting_key::next_tip, QStringLiteral("4"));  // another file
        write_setting(store, setting_key::savedfont, QStringLiteral("14"));
        write_setting(store, setting_key::putanswer, QStringLiteral("bottom"));

        QFile original(ini + QStringLiteral(".original"));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(original.readAll(), f.bytes) << "the file as it was, byte for byte";
        QFile now(ini);
        ASSERT_TRUE(now.open(QIODevice::ReadOnly));
        const QByteArray saved = now.readAll();
        EXPECT_TRUE(saved.contains("email=j\xC3\xA9r\xC3\xB4me@example.com")) << saved.toStdString();
        EXPECT_FALSE(saved.contains('\0'));
        EXPECT_FALSE(saved.startsWith("\xEF\xBB\xBF"));
        const ini_settings_store again(dir.path());
        EXPECT_EQ(read_setting(again, setting_key::email), QStringLiteral("j\u00e9r\u00f4me@example.com"));
        EXPECT_EQ(read_setting(again, setting_key::studentname), QStringLiteral("J\u00c9R\u00d4ME"));
        EXPECT_EQ(read_setting(again, setting_key::savedfont), QStringLiteral("14"));
        EXPECT_EQ(read_setting(again, setting_key::putanswer), QStringLiteral("bottom"));

        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].message.contains(QString::fromUtf8(f.encoding))) << told[0].message.toStdString();
        EXPECT_TRUE(told[0].message.contains(ini + QStringLiteral(".original")));
        EXPECT_FALSE(told[0].message.contains(QStringLiteral("could not be saved")));
        EXPECT_TRUE(told[0].log.description.contains(ini));
    }
}

// Each damaged settings file is told and logged once: a second one is not
// silenced by the first.
TEST(SettingsStore, EachDamagedSettingsFileIsToldOnce)
{
    QTemporaryDir dir;
    const tamsel::testing::named_pipe first(dir.filePath("tamsel.ini"));
    const tamsel::testing::named_pipe second(dir.filePath("vozerovude.ini"));
    ini_settings_store store(dir.path());
    QList<settings_notice> told;
    store.set_notice_handler([&told](const settings_notice& notice) { told << notice; });
    write_setting(store, setting_key::next_tip, QStringLiteral("4"));        // tamsel.ini
    write_setting(store, setting_key::next_tip, QStringLiteral("5"));
    write_setting(store, setting_key::studentname, QStringLiteral("BOB"));  // vozerovude.ini
    write_setting(store, setting_key::savedfont, QStringLiteral("14"));
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told[0].message.contains(dir.filePath("tamsel.ini.damaged")));
    EXPECT_TRUE(told[0].log.description.contains(dir.filePath("tamsel.ini")));
    EXPECT_TRUE(told[1].message.contains(dir.filePath("vozerovude.ini.damaged")));
    EXPECT_TRUE(told[1].log.description.contains(dir.filePath("vozerovude.ini")));
}

// A link at a settings file's name is not the program's file, wherever it
// points: the linked file is neither read nor written; the link is kept
// aside and a settings file of the program's own is written.
TEST(SettingsStore, ALinkAtTheSettingsFileIsNotWrittenThrough)
{
    QTemporaryDir dir;
    tamsel::testing::temporary_folder outside;
    outside.write(QStringLiteral("other.ini"), "[stuff]\r\nstudentname=EVE\r\n");
    const QString ini = dir.filePath("vozerovude.ini");
    ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("other.ini")), ini));
    ini_settings_store store(dir.path());
    QList<settings_notice> told;
    store.set_notice_handler([&told](const settings_notice& notice) { told << notice; });
    EXPECT_EQ(read_setting(store, setting_key::studentname), QStringLiteral("STUDENT"));
    write_setting(store, setting_key::studentname, QStringLiteral("BOB"));
    EXPECT_EQ(outside.read(QStringLiteral("other.ini")), "[stuff]\r\nstudentname=EVE\r\n");
    EXPECT_FALSE(QFileInfo(ini).isSymLink());
    EXPECT_TRUE(QFileInfo(ini + QStringLiteral(".damaged")).isSymLink());
    EXPECT_EQ(read_setting(ini_settings_store(dir.path()), setting_key::studentname), QStringLiteral("BOB"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].log.description.contains(QStringLiteral("symbolic link")));
}

// On a full disk a save leaves the settings file as it was (not empty), the
// values are kept for the session, and the user is told.
TEST(SettingsStore, AFullDiskLeavesTheSettingsFileAsItWas)
{
    tamsel::testing::small_disk disk(64);
    TAMSEL_NEED_SMALL_DISK(disk);
    {
        ini_settings_store store(disk.path());
        write_setting(store, setting_key::studentname, QStringLiteral("BOB"));
    }
    QFile file(disk.file(QStringLiteral("vozerovude.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    disk.fill();

    ini_settings_store store(disk.path());
    QList<settings_notice> told;
    store.set_notice_handler([&told](const settings_notice& notice) { told << notice; });
    write_setting(store, setting_key::savedfont, QStringLiteral("14"));
    EXPECT_EQ(read_setting(store, setting_key::savedfont), QStringLiteral("14"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].message.contains(QStringLiteral("could not be saved")));
}

// A save that fails says once that the file could not be written and why:
// the log line names the file once, the message gives the reason alone.
TEST(SettingsStore, AFailedSaveSaysOnceWhatHappened)
{
    struct failure {
        const char* name;
        QString reason;
    };
    const failure failures[] = {
        {"another copy holds the lock",
         QStringLiteral("another copy of the program kept it locked for too long")},
        {"a full disk", QString::fromLocal8Bit(std::strerror(ENOSPC))},
    };
    for (const failure& f : failures) {
        SCOPED_TRACE(f.name);
        const bool locked = &f == &failures[0];
        tamsel::testing::small_disk disk(64);
        QTemporaryDir dir;
        if (!locked && !disk.mounted())
            continue;  // no full disk here (mounting needs root)
        const QString folder = locked ? dir.path() : disk.path();
        const QString ini = QDir::toNativeSeparators(folder + QStringLiteral("/vozerovude.ini"));
        {
            ini_settings_store store(folder);
            write_setting(store, setting_key::studentname, QStringLiteral("BOB"));
        }
        std::optional<tamsel::testing::lock_held_elsewhere> other;
        file_writes::file_lock::set_timeout(300);
        if (locked) {
            other.emplace(ini);
            ASSERT_TRUE(other->holds());
        } else {
            disk.fill();
        }
        ini_settings_store store(folder);
        QList<settings_notice> told;
        store.set_notice_handler([&told](const settings_notice& notice) { told << notice; });
        write_setting(store, setting_key::savedfont, QStringLiteral("14"));
        file_writes::file_lock::set_timeout(5000);
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].log.description,
                  QStringLiteral("File could not be written: ") + ini + QStringLiteral(": ") + f.reason);
        const QString line = error_log_line(QDateTime(QDate(2026, 3, 2), QTime(9, 0)),
                                            QStringLiteral("Form_Unload()"), QStringLiteral("Welcome"),
                                            told[0].log.number, told[0].log.description);
        EXPECT_EQ(line.count(QStringLiteral("could not be written")), 1) << line.toStdString();
        EXPECT_EQ(line.count(ini), 1) << line.toStdString();
        EXPECT_EQ(told[0].message, QStringLiteral("Your settings could not be saved to \"%1\" (%2). They are kept until "
                                                  "the program ends.")
                                       .arg(ini, f.reason));
    }
}

// Two copies saving settings at once: each save reads, changes and writes
// the file under its lock, so neither undoes the other's values.
TEST(SettingsStore, TwoCopiesSavingAtOnceKeepEachOthersValues)
{
    QTemporaryDir dir;
    constexpr int kEach = 15;
    const auto save = [&dir](const QString& prefix) {
        ini_settings_store store(dir.path());
        for (int i = 0; i < kEach; ++i)
            store.set(QStringLiteral("tamsel"), QStringLiteral("stuff"), prefix + QString::number(i),
                      QString::number(i));
    };
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        save(QStringLiteral("a"));
        ::_exit(0);
    }
    save(QStringLiteral("b"));
    int status = 0;
    ::waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const ini_settings_store after(dir.path());
    for (const QString& prefix : {QStringLiteral("a"), QStringLiteral("b")})
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(after.get(QStringLiteral("tamsel"), QStringLiteral("stuff"), prefix + QString::number(i), {}),
                      QString::number(i))
                << (prefix + QString::number(i)).toStdString();
}

// A file in another encoding whose first save fails (a full disk, a write
// that breaks off) stays at its name byte for byte, with no copy left
// beside it and no word of UTF-8; the failure is told for this file even
// though another settings file's failure was told before.
TEST(SettingsStore, AFailedFirstSaveOfAnotherEncodingKeepsTheFileAtItsName)
{
    const QByteArray latin1 = "[order]\r\nemail=j\xE9r\xF4me@example.com\r\n";
    for (const bool full_disk : {true, false}) {
        SCOPED_TRACE(full_disk ? "full disk" : "write breaks off");
        tamsel::testing::small_disk disk(64);
        if (full_disk && !disk.mounted())
            GTEST_SKIP() << "a tmpfs cannot be mounted here (the test needs root): no full disk to write to";
        QTemporaryDir plain;
        const QString folder = full_disk ? disk.path() : plain.path();
        const QString ini = folder + QStringLiteral("/vozerovude.ini");
        tamsel::testing::temporary_folder::write_file(ini, latin1);
        tamsel::testing::temporary_folder::write_file(folder + QStringLiteral("/tamsel.ini"),
                                                      "[stuff]\r\nnext_tip=3\r\n");
        if (full_disk)
            disk.fill();
        else
            file_writes::set_write_fault([](const QString&) { return true; });

        ini_settings_store store(folder);
        QList<settings_notice> told;
        store.set_notice_handler([&told](const settings_notice& notice) { told << notice; });
        write_setting(store, setting_key::next_tip, QStringLiteral("4"));  // tamsel.ini fails first
        write_setting(store, setting_key::savedfont, QStringLiteral("14"));
        file_writes::set_write_fault({});

        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), latin1);
        EXPECT_FALSE(QFileInfo::exists(ini + QStringLiteral(".original")));
        ASSERT_EQ(told.size(), 2);
        EXPECT_TRUE(told[1].message.contains(ini)) << told[1].message.toStdString();
        EXPECT_TRUE(told[1].message.contains(QStringLiteral("could not be saved")));
        for (const settings_notice& notice : told)
            EXPECT_FALSE(notice.message.contains(QStringLiteral("UTF-8"))) << notice.message.toStdString();
        EXPECT_EQ(read_setting(ini_settings_store(folder), setting_key::email),
                  QStringLiteral("j\u00e9r\u00f4me@example.com"));
    }
}

// The settings need nothing of the temporary folder: with TMPDIR on a full
// disk they read as they are and save, and no copy of them is left there
// or in their own folder.
TEST(SettingsStore, AFullTemporaryFolderChangesNothing)
{
    tamsel::testing::small_disk disk(64);
    TAMSEL_NEED_SMALL_DISK(disk);
    QTemporaryDir dir;
    tamsel::testing::temporary_folder::write_file(dir.filePath("tamsel.ini"), "[70123]\r\nnum_times=5\r\n");
    disk.fill();
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(disk.path()));
    QList<settings_notice> told;
    {
        ini_settings_store store(dir.path());
        store.set_notice_handler([&told](const settings_notice& notice) { told << notice; });
        EXPECT_EQ(read_setting(store, setting_key::num_times, QStringLiteral("70123")), QStringLiteral("5"));
        count_setting(store, setting_key::num_times, QStringLiteral("70123"));
    }
    previous.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", previous);
    EXPECT_TRUE(told.isEmpty()) << told.value(0).message.toStdString();
    EXPECT_EQ(read_setting(ini_settings_store(dir.path()), setting_key::num_times, QStringLiteral("70123")),
              QStringLiteral("6"));
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("filler")});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("tamsel.ini")});
}

// A killed copy of an earlier version, which read and wrote the settings
// through copies in a scratch folder, left that folder (a copy of the
// settings) in the settings folder: the next store removes it, but not one
// that a running copy of an earlier version holds, nor anything else of that
// name below the folder.
TEST(SettingsStore, ScratchFoldersOfAKilledCopyAreRemovedAtTheNextStartAndNoOtherOnes)
{
    QTemporaryDir dir;
    tamsel::testing::temporary_folder::write_file(dir.filePath(".scratch-aB3dE9/read.ini"), "[order]\r\nemail=a@b\r\n");
    tamsel::testing::temporary_folder::write_file(dir.filePath(".scratch-Zz9yX8/read.ini"), "[order]\r\nemail=c@d\r\n");
    tamsel::testing::temporary_folder::write_file(dir.filePath("notes/.scratch-keep"), "mine");
    tamsel::testing::temporary_folder::write_file(dir.filePath(".scratch-my notes/keep"), "mine");
    // The second is in use by a running copy, which holds its lock.
    const int held = ::open(QFile::encodeName(dir.filePath(".scratch-Zz9yX8")).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const ini_settings_store store(dir.path());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(".scratch-aB3dE9")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(".scratch-Zz9yX8/read.ini")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("notes/.scratch-keep")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(".scratch-my notes/keep")));
    ::close(held);
}

// Two copies counting the runs of a test at once: each count reads and
// writes under the file's lock, so every run is counted.
TEST(SettingsStore, TwoCopiesCountingAtOnceCountEveryRun)
{
    QTemporaryDir dir;
    constexpr int kEach = 20;
    const auto count = [&dir]() {
        ini_settings_store store(dir.path());
        for (int i = 0; i < kEach; ++i)
            count_setting(store, setting_key::num_times, QStringLiteral("70123"));
    };
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        count();
        ::_exit(0);
    }
    count();
    int status = 0;
    ::waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read_setting(ini_settings_store(dir.path()), setting_key::num_times, QStringLiteral("70123")),
              QString::number(2 * kEach));
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray bytes_of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A settings file with a line the reader cannot take (or, last, a line in
// another encoding than the rest).
struct damaged_settings {
    const char* name;
    QByteArray bytes;
    const char* kept;  // the suffix of the copy kept whole
    const char* told;  // a part of what the user is told
};

void PrintTo(const damaged_settings& file, std::ostream* os)
{
    *os << file.name;
}

class DamagedSettingsFile : public ::testing::TestWithParam<damaged_settings> {};

// Every value that can be read is read; the first save keeps the file as it
// was whole beside it and tells of it once; the file saved is sound, so the
// next session saves without a word and an earlier version reads it.
TEST_P(DamagedSettingsFile, KeepsEveryReadableValueKeepsTheFileWholeAndTellsOnce)
{
    const damaged_settings& f = GetParam();
    QTemporaryDir dir;
    const QString ini = dir.filePath("vozerovude.ini");
    const QString kept = ini + QString::fromUtf8(f.kept);
    tamsel::testing::temporary_folder::write_file(ini, f.bytes);
    {
        ini_settings_store store(dir.path());
        QList<settings_notice> told;
        store.set_notice_handler([&told](const settings_notice& notice) { told << notice; });
        EXPECT_EQ(read_setting(store, setting_key::savedfont), QStringLiteral("16"));
        EXPECT_EQ(read_setting(store, setting_key::putanswer), QStringLiteral("bottom"));
        EXPECT_EQ(read_setting(store, setting_key::email), QStringLiteral("pat@example.com"));
        EXPECT_TRUE(told.isEmpty()) << "a read changes nothing";
        EXPECT_EQ(bytes_of(ini), f.bytes);

        write_setting(store, setting_key::studentname, QStringLiteral("PAT"));
        write_setting(store, setting_key::savedfont, QStringLiteral("14"));
        EXPECT_EQ(bytes_of(kept), f.bytes) << "the file as it was, whole";
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].message.contains(kept)) << told[0].message.toStdString();
        EXPECT_TRUE(told[0].message.contains(QString::fromUtf8(f.told))) << told[0].message.toStdString();
        EXPECT_TRUE(told[0].log.description.contains(kept)) << told[0].log.description.toStdString();
        EXPECT_EQ(told[0].log.number, static_cast<int>(error_code::bad_file_format));
    }
    ini_settings_store next(dir.path());
    QList<settings_notice> told;
    next.set_notice_handler([&told](const settings_notice& notice) { told << notice; });
    EXPECT_EQ(read_setting(next, setting_key::studentname), QStringLiteral("PAT"));
    EXPECT_EQ(read_setting(next, setting_key::savedfont), QStringLiteral("14"));
    EXPECT_EQ(read_setting(next, setting_key::putanswer), QStringLiteral("bottom"));
    EXPECT_EQ(read_setting(next, setting_key::email), QStringLiteral("pat@example.com"));
    write_setting(next, setting_key::putanswer, QStringLiteral("top"));
    EXPECT_TRUE(told.isEmpty()) << told.value(0).message.toStdString();
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("vozerovude.ini"), QFileInfo(kept).fileName()}));
    EXPECT_EQ(bytes_of(kept), f.bytes);

    const QSettings earlier(ini, QSettings::IniFormat);
    EXPECT_EQ(earlier.status(), QSettings::NoError);
    EXPECT_EQ(earlier.value(QStringLiteral("stuff/studentname")).toString(), QStringLiteral("PAT"));
    EXPECT_EQ(earlier.value(QStringLiteral("stuff/putanswer")).toString(), QStringLiteral("top"));
    EXPECT_EQ(earlier.value(QStringLiteral("order/email")).toString(), QStringLiteral("pat@example.com"));
}

// The rest of a file after a first line of 3 or 5 bytes, for a file of an
// even size in all.
const QByteArray kEvenSizedRest = "[stuff]\nsavedfont=16\nputanswer=bottom\n[order]\nemail=pat@example.com\r\n";

const damaged_settings kDamagedSettings[] = {
    {"UnclosedQuote",
     "[stuff]\r\nsavedfont=16\r\nputanswer=bottom\r\nstudentname=\"ZOE\r\n[order]\r\nemail=pat@example.com\r\n",
     ".damaged", "line 4"},
    {"LoneBracket", "[stuff]\r\nsavedfont=16\r\n[\r\nputanswer=bottom\r\n[order]\r\nemail=pat@example.com\r\n",
     ".damaged", "line 3"},
    {"HeaderWithoutItsBracket",
     "[stuff]\r\nsavedfont=16\r\nputanswer=bottom\r\n[order\r\nemail=pat@example.com\r\n", ".damaged", "line 4"},
    {"BinaryJunk",
     "[stuff]\r\nsavedfont=16\r\n" + QByteArray("\x00\x01\x89PNG\x1a\xff\xfe=\x00", 11)
         + "\r\nputanswer=bottom\r\n[order]\r\nemail=pat@example.com\r\n",
     ".damaged", "line 3"},
    {"ByteOrderMarkAndALatin1Letter",
     "\xEF\xBB\xBF[stuff]\r\nsavedfont=16\r\nputanswer=bottom\r\nstudentname=J\xC9R\xD4ME\r\n[order]\r\n"
     "email=pat@example.com\r\n",
     ".original", "byte-order mark"},
    // A NUL in the first two bytes of a file of an even size looks like
    // UTF-16 at its start only: the lines after it read as UTF-8.
    {"NulInTheFirstLineLikeUtf16LittleEndian",
     QByteArray("k\0\n", 3) + kEvenSizedRest, ".damaged",
     "line 1"},
    {"NulsInTheFirstLineLikeUtf16LittleEndian",
     QByteArray("\x07\0\0\0\n", 5) + kEvenSizedRest,
     ".damaged", "line 1"},
    {"NulInTheFirstLineLikeUtf16BigEndian",
     QByteArray("\0k\n", 3) + kEvenSizedRest, ".damaged",
     "line 1"},
    // A first line that reads as "k=" in UTF-16: the lines after it still
    // read as settings byte by byte, so the file is no UTF-16.
    {"FirstLineAKeyInUtf16LittleEndian",
     QByteArray("k\0=\0\n", 5) + kEvenSizedRest, ".damaged", "line 1"},
    {"FirstLineAKeyInUtf16BigEndian",
     QByteArray("\0k\0=\n", 5) + kEvenSizedRest, ".damaged", "line 1"},
};
INSTANTIATE_TEST_SUITE_P(SettingsStore, DamagedSettingsFile, ::testing::ValuesIn(kDamagedSettings),
                         [](const ::testing::TestParamInfo<damaged_settings>& info) {
                             return std::string(info.param.name);
                         });

// The letter in Latin-1 after a byte-order mark reads as that letter, and
// the lines around it as UTF-8.
TEST(SettingsStore, AByteOrderMarkAndOneLatin1LetterReadEveryLetter)
{
    QTemporaryDir dir;
    tamsel::testing::temporary_folder::write_file(
        dir.filePath("vozerovude.ini"),
        "\xEF\xBB\xBF[stuff]\r\nstudentname=J\xC9R\xD4ME\r\nsavedfontname=Caf\xC3\xA9 Sans\r\n");
    const ini_settings_store store(dir.path());
    EXPECT_EQ(read_setting(store, setting_key::studentname), QStringLiteral("J\u00c9R\u00d4ME"));
    EXPECT_EQ(read_setting(store, setting_key::savedfontname), QStringLiteral("Caf\u00e9 Sans"));
}

// A file edited by hand that reads whole keeps every line where it stands,
// comments too, and the value set changes its own line only.
TEST(SettingsStore, AHandEditedFileKeepsEveryValueAndItsOrder)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("vozerovude.ini");
    tamsel::testing::temporary_folder::write_file(ini, "; Pat's settings\r\n"
                                                       "[stuff]\r\n"
                                                       "studentname = PAT\r\n"
                                                       "savedfont=16\r\n"
                                                       "mailtype=web ; at home\r\n"
                                                       "show%23answers=1\r\n"
                                                       "\r\n"
                                                       "[order]\r\n"
                                                       "email=\"pat@example.com\"\r\n");
    {
        ini_settings_store store(dir.path());
        QList<settings_notice> told;
        store.set_notice_handler([&told](const settings_notice& notice) { told << notice; });
        write_setting(store, setting_key::savedfont, QStringLiteral("14"));
        write_setting(store, setting_key::putanswer, QStringLiteral("bottom"));
        EXPECT_TRUE(told.isEmpty()) << told.value(0).message.toStdString();
    }
    EXPECT_EQ(bytes_of(ini), "; Pat's settings\n"
                             "[stuff]\n"
                             "studentname = PAT\n"
                             "savedfont=14\n"
                             "mailtype=web ; at home\n"
                             "show%23answers=1\n"
                             "putanswer=bottom\n"
                             "\n"
                             "[order]\n"
                             "email=\"pat@example.com\"\n");
    const ini_settings_store again(dir.path());
    EXPECT_EQ(read_setting(again, setting_key::studentname), QStringLiteral("PAT"));
    EXPECT_EQ(read_setting(again, setting_key::mailtype_history), QStringLiteral("web"));
    EXPECT_EQ(read_setting(again, setting_key::show_answer_count), QStringLiteral("1"));
    EXPECT_EQ(read_setting(again, setting_key::email), QStringLiteral("pat@example.com"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("vozerovude.ini")});
}

// What is not a settings file of ours at the name (a link wherever it
// points, a named pipe, a file far too large) is told of and logged once
// when the settings are first read, also in a session that saves nothing;
// it is kept aside, and nothing is read or written through it.
TEST(SettingsStore, ASettingsFileThatIsNotOursIsToldOnceWhenRead)
{
    enum class thing { link, dangling_link, pipe, too_large };
    const struct {
        const char* name;
        thing what;
        const char* logged;
    } things[] = {
        {"link to a file outside", thing::link, "symbolic link"},
        {"dangling link", thing::dangling_link, "symbolic link"},
        {"named pipe", thing::pipe, "named pipe"},
        {"far too large", thing::too_large, "larger than"},
    };
    for (const auto& t : things) {
        SCOPED_TRACE(t.name);
        QTemporaryDir dir;
        tamsel::testing::temporary_folder outside;
        outside.write(QStringLiteral("other.ini"), "[stuff]\r\nstudentname=EVE\r\n");
        const QString ini = dir.filePath("vozerovude.ini");
        std::optional<tamsel::testing::named_pipe> fifo;
        switch (t.what) {
        case thing::link: ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("other.ini")), ini)); break;
        case thing::dangling_link: ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("gone.ini")), ini)); break;
        case thing::pipe: fifo.emplace(ini); break;
        case thing::too_large: {
            QFile big(ini);
            ASSERT_TRUE(big.open(QIODevice::WriteOnly));
            big.write("[stuff]\nstudentname=EVE\n");
            ASSERT_TRUE(big.resize(100 * 1024 * 1024));  // sparse: no disk is used
            break;
        }
        }
        ini_settings_store store(dir.path());
        QList<settings_notice> told;
        store.set_notice_handler([&told](const settings_notice& notice) { told << notice; });
        EXPECT_EQ(read_setting(store, setting_key::studentname), QStringLiteral("STUDENT"));
        EXPECT_EQ(read_setting(store, setting_key::savedfont), QStringLiteral("12"));
        EXPECT_EQ(read_setting(store, setting_key::studentname), QStringLiteral("STUDENT"));

        const QString aside = ini + QStringLiteral(".damaged");
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].message.contains(aside)) << told[0].message.toStdString();
        EXPECT_TRUE(told[0].log.description.contains(ini));
        EXPECT_TRUE(told[0].log.description.contains(QString::fromUtf8(t.logged)))
            << told[0].log.description.toStdString();
        EXPECT_TRUE(QFileInfo(aside).isSymLink() || QFileInfo::exists(aside));
        EXPECT_FALSE(QFileInfo::exists(ini)) << "nothing is saved by a read";
        EXPECT_EQ(outside.read(QStringLiteral("other.ini")), "[stuff]\r\nstudentname=EVE\r\n");
        EXPECT_FALSE(QFileInfo::exists(outside.file(QStringLiteral("gone.ini"))));
        if (fifo) {
            EXPECT_FALSE(fifo->blocked_a_reader());
        }
    }
}

// A conversion begun again (a kill took the first one after its copy was
// kept, or the file came back from a backup) keeps no second copy of the
// same bytes; a copy of other bytes is never replaced. With and without
// hard links.
TEST(SettingsStore, ASecondConversionKeepsNoSecondCopyOfTheSameFile)
{
    const QByteArray latin1 = "[order]\r\nemail=j\xE9r\xF4me@example.com\r\n";
    const QByteArray older = "[order]\r\nemail=old\xE9r@example.com\r\n";
    for (const bool links : {true, false}) {
        for (const bool same : {true, false}) {
            SCOPED_TRACE(std::string(links ? "hard links" : "no hard links") + (same ? ", same bytes" : ", other bytes"));
            QTemporaryDir dir;
            const QString ini = dir.filePath("vozerovude.ini");
            tamsel::testing::temporary_folder::write_file(ini, latin1);
            tamsel::testing::temporary_folder::write_file(ini + QStringLiteral(".original"), same ? latin1 : older);
            text_files::set_hard_links_refused(!links);
            ini_settings_store store(dir.path());
            QList<settings_notice> told;
            store.set_notice_handler([&told](const settings_notice& notice) { told << notice; });
            write_setting(store, setting_key::savedfont, QStringLiteral("14"));
            text_files::set_hard_links_refused(false);

            const QString kept = ini + (same ? QStringLiteral(".original") : QStringLiteral(".original-2"));
            QStringList expected{QStringLiteral("vozerovude.ini"), QStringLiteral("vozerovude.ini.original")};
            if (!same)
                expected << QStringLiteral("vozerovude.ini.original-2");
            EXPECT_EQ(entries(dir.path()), expected);
            EXPECT_EQ(bytes_of(kept), latin1);
            EXPECT_EQ(bytes_of(ini + QStringLiteral(".original")), same ? latin1 : older);
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].message.contains(QStringLiteral("\"") + kept + QStringLiteral("\"")))
                << told[0].message.toStdString();
            EXPECT_EQ(read_setting(ini_settings_store(dir.path()), setting_key::email),
                      QStringLiteral("j\u00e9r\u00f4me@example.com"));
        }
    }
}

// The first conversion of a file in another encoding on a file system
// without hard links (FAT, exFAT, some network shares), killed at each of
// its steps in turn: the settings file never leaves its name without a
// whole copy, the next start reads every value, and its save ends the
// conversion with one copy of the file as it was and nothing else left.
TEST(SettingsStore, AFirstConversionWithoutHardLinksKilledAtAnyStepLosesNoValue)
{
    const QByteArray latin1 =
        "[order]\r\nemail=j\xE9r\xF4me@example.com\r\n[stuff]\r\nstudentname=J\xC9R\xD4ME\r\nsavedfont=16\r\n";
    const auto reads_every_value = [](const settings_store& store) {
        EXPECT_EQ(read_setting(store, setting_key::email), QStringLiteral("j\u00e9r\u00f4me@example.com"));
        EXPECT_EQ(read_setting(store, setting_key::studentname), QStringLiteral("J\u00c9R\u00d4ME"));
        EXPECT_EQ(read_setting(store, setting_key::savedfont), QStringLiteral("16"));
    };
    constexpr int kMostSteps = 60;
    bool finished = false;
    for (int kill_at = 0; !finished && kill_at < kMostSteps; ++kill_at) {
        QTemporaryDir dir;
        const QString ini = dir.filePath("vozerovude.ini");
        tamsel::testing::temporary_folder::write_file(ini, latin1);
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t run = ::fork();
        ASSERT_GE(run, 0);
        if (run == 0) {
            ::close(report[0]);
            text_files::set_hard_links_refused(true);
            int steps = 0;
            text_files::set_step_observer([&steps, kill_at, &report](QStringView step, const QString& path) {
                if (steps++ != kill_at)
                    return;
                const QByteArray what = step.toUtf8() + ' ' + QFile::encodeName(path);
                (void)::write(report[1], what.constData(), static_cast<size_t>(what.size()));
                ::raise(SIGKILL);
            });
            ini_settings_store store(dir.path());
            write_setting(store, setting_key::putanswer, QStringLiteral("bottom"));
            ::_exit(0);
        }
        ::close(report[1]);
        char what[1024] = {};
        const ssize_t got = ::read(report[0], what, sizeof what - 1);
        ::close(report[0]);
        int status = 0;
        ::waitpid(run, &status, 0);
        finished = WIFEXITED(status);
        SCOPED_TRACE(finished ? std::string("not killed") : "killed before step " + std::to_string(kill_at) + ": " + std::string(what, static_cast<size_t>(qMax<ssize_t>(got, 0))));
        ASSERT_TRUE(finished || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL));
        if (finished) {
            EXPECT_GT(kill_at, 5) << "the conversion took steps";
        }

        text_files::set_hard_links_refused(true);
        {
            ini_settings_store next(dir.path());
            QList<settings_notice> told;
            next.set_notice_handler([&told](const settings_notice& notice) { told << notice; });
            reads_every_value(next);
            const QString answer = read_setting(next, setting_key::putanswer);
            EXPECT_TRUE(answer == u"top" || answer == u"bottom") << answer.toStdString();
            write_setting(next, setting_key::timedminutes, QStringLiteral("30"));
            EXPECT_LE(told.size(), 1);
            for (const settings_notice& notice : told)
                EXPECT_FALSE(notice.message.contains(QStringLiteral("could not"))) << notice.message.toStdString();
        }
        text_files::set_hard_links_refused(false);
        EXPECT_EQ(entries(dir.path()),
                  (QStringList{QStringLiteral("vozerovude.ini"), QStringLiteral("vozerovude.ini.original")}));
        EXPECT_EQ(bytes_of(ini + QStringLiteral(".original")), latin1);
        const ini_settings_store after(dir.path());
        reads_every_value(after);
        EXPECT_EQ(read_setting(after, setting_key::timedminutes), QStringLiteral("30"));
        EXPECT_TRUE(bytes_of(ini).contains("email=j\xC3\xA9r\xC3\xB4me@example.com"));
    }
    EXPECT_TRUE(finished) << "the conversion did not end within " << kMostSteps << " steps";
}

TEST(SettingsStore, ANumberThatIsNotOneReadsAsZero)
{
    struct row {
        const char* text;
        int expected;
    };
    for (const row& r : {row{" 5", 5}, row{"12", 12}, row{"-3", -3}, row{"7abc", 7}, row{"abc", 0},
                         row{"", 0}, row{"  ", 0}, row{"99999999999999", 1000000000 + 0}}) {
        SCOPED_TRACE(r.text);
        if (QByteArray(r.text).size() > 10)
            EXPECT_GT(setting_number(QString::fromUtf8(r.text)), 0);
        else
            EXPECT_EQ(setting_number(QString::fromUtf8(r.text)), r.expected);
    }
}

}  // namespace

namespace {

// Every test runs with its own configuration folder and without a display.
TEST(TestEnvironment, KeepsTheUsersOwnSettingsAway)
{
    EXPECT_TRUE(qEnvironmentVariable("XDG_CONFIG_HOME").endsWith(QStringLiteral("test-home/config")));
    EXPECT_EQ(qEnvironmentVariable("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
}

}  // namespace
