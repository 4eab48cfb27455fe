#include "reader_targets.h"

#include "chooser/categ_file.h"
#include "chooser/history_report.h"
#include "chooser/tips_file.h"
#include "model/run_state.h"
#include "platform/ini_reader.h"
#include "platform/settings_store.h"
#include "platform/text_files.h"
#include "quiz/question_page.h"
#include "startup/archive.h"
#include "startup/module1_core.h"
#include "startup/partner.h"
#include "startup/registry_store.h"
#include "startup/startup_core.h"
#include "startup/user_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

namespace tamsel::fuzz {

namespace {

void write_file(const QString& name, const QByteArray& data)
{
    QFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
}

QByteArray sound_results_file()
{
    std::array<QString, kListSlots> flags;
    for (int i = 1; i <= kMaxQuestions; ++i)
        flags[i] = i % 7 == 0 ? QStringLiteral("1") : QStringLiteral("0");
    return user_files::results_file_text(flags);
}

QByteArray sound_history()
{
    finalscore::history_run run;
    run.quiz_choice = 2;
    run.right = 7;
    run.total = 10;
    run.when = QDateTime(QDate(2026, 3, 2), QTime(9, 15, 0));
    run.category_texts = {QStringLiteral(" 75% (3/4)"), QStringLiteral("  0% (0/2)")};
    run.category_names = {QStringLiteral("General"), QStringLiteral("Caf\u00e9 & more")};
    QByteArray text = finalscore::history_header(QStringLiteral("BOB"), QStringLiteral("ZENK - HP-UX Test #1")).toUtf8();
    text += "\r\n" + finalscore::history_entry(run).toUtf8() + "\r\n";
    run.quiz_choice = 6;
    text += finalscore::history_entry(run).toUtf8() + "\r\n";
    return text;
}

QByteArray sound_key_store()
{
    return R"({"format": "tamsel key store", "version": 1, "keys": [)"
           R"({"root": -2147483647, "path": "Software\\Tamsel", "values": [{"name": "v", "type": 1, "data": "YQA="}]},)"
           R"({"root": -2147483648, "path": ".kv", "values": [{"name": "", "type": 4, "data": "AQAAAA=="}]}]})";
}

// A small zip archive of two files and a folder, made once.
QByteArray sound_archive()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("src/sub"));
    write_file(dir.filePath(QStringLiteral("src/a.txt")), "alpha\r\n");
    write_file(dir.filePath(QStringLiteral("src/sub/b.txt")), QByteArray(300, 'b'));
    const QString zip = dir.filePath(QStringLiteral("seed.zip"));
    Module1::zip_files(2, zip, {QStringLiteral("a.txt"), QStringLiteral("sub")}, 0, 0, 0, 1,
                       dir.filePath(QStringLiteral("src")));
    QFile file(zip);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "[s]", "k=\u00e9" in UTF-16 with a byte-order mark.
QByteArray utf16_settings()
{
    static constexpr char kBytes[] = "\xFF\xFE[\0s\0]\0\n\0k\0=\0\xE9\0\n\0";
    return QByteArray(kBytes, sizeof kBytes - 1);
}

void set_up_test(int questions)
{
    test_header.test_id = QStringLiteral("70123");
    test_header.test_name = QStringLiteral("ZENK - HP-UX Test #1");
    program.student_name = QStringLiteral("BOB");
    program.data_file_name = QStringLiteral("kv.dat");
    question_count = static_cast<int16>(questions);
    category_table.count = 12;
}

QList<reader_target> make_targets()
{
    QList<reader_target> targets;
    targets.append({"results_flags",
                    [](const QByteArray& data) {
                        fresh_scratch_folder();
                        user_files::parse_results_flags(data);
                        user_files::results_file_sound(data);
                        write_file(QStringLiteral("70123.BOB.results"), data);
                        user_files::read_results_flags(QStringLiteral("70123.BOB.results"));
                    },
                    {sound_results_file(), " 1, 1\r 0, 2\r", "1,1\n0,2\n"}});
    targets.append({"categ_file",
                    [](const QByteArray& data) {
                        fresh_scratch_folder();
                        set_up_test(240);
                        write_file(QStringLiteral("70123.BOB.categ.results"), data);
                        pick_a_quiz::read_categ_results();
                    },
                    {"True\r\n 1, 3, 12;\r\n 2\r\n 17\r\n 230\r\n", "True\r;\r 0\r", "\"True\",\n 5;\n 1\n 9\n"}});
    targets.append({"history_report",
                    [](const QByteArray& data) {
                        fresh_scratch_folder();
                        set_up_test(240);
                        const QString report = QStringLiteral("history.70123.BOB.htm");
                        write_file(report, data);
                        Module1::history_mail_of(report, QStringLiteral("outlook"));
                        Module1::history_mail_summary(QString::fromUtf8(data), QStringLiteral("web"));
                        finalscore::add_history_entry(report, QStringLiteral("temp.hist"),
                                                      finalscore::history_header(QStringLiteral("BOB"), QStringLiteral("T")),
                                                      QStringLiteral("<p><b> Quiz A - Results:</b><br> 50%"));
                    },
                    {sound_history()},
                    0.5});
    targets.append({"ini_file",
                    [](const QByteArray& data) {
                        fresh_scratch_folder();
                        ini_lookup_text(data, QStringLiteral("Answer"), QStringLiteral("result"));
                        write_file(QStringLiteral("out.ini"), data);
                        Module1::read_ini_value(QStringLiteral("general"), QStringLiteral("hostname"),
                                                QStringLiteral("out.ini"));
                        Module1::read_out_ini(QStringLiteral("Answer"), QStringLiteral("result"), QDir::currentPath());
                    },
                    {"[Answer]\r\nresult=Success\r\n", "[general]\nhostname = \"R1\"\n;c\n[x\n=v\n"}});
    targets.append({"page_prefix",
                    [](const QByteArray& data) {
                        fresh_scratch_folder();
                        write_file(QStringLiteral("q_bottom.ini"), data);
                        html_question::read_page_prefix(QDir::currentPath() + u'/');
                    },
                    {"<html>\r\n<body>\r\n<form name=\"frm\">\r\n", "a\rb\nc"}});
    targets.append({"oem_file",
                    [](const QByteArray& data) {
                        fresh_scratch_folder();
                        write_file(QStringLiteral("oem.oem"), data);
                        startup::read_oem_file(QStringLiteral("oem.oem"));
                    },
                    {"ZIDUZIR\r\nhelp@reseller.example\r\n", "A\rTAMSEL\r"}});
    targets.append({"tips_file",
                    [](const QByteArray& data) {
                        fresh_scratch_folder();
                        write_file(QStringLiteral("TipOfDay.txt"), data);
                        pick_a_quiz::read_tips(QStringLiteral("TipOfDay.txt"));
                    },
                    {"First tip.\r\n\r\n  Second tip.\r\nThird tip.", "caf\xc3\xa9\rtip\n"}});
    targets.append({"install_log",
                    [](const QByteArray& data) {
                        fresh_scratch_folder();
                        set_up_test(240);
                        write_file(QStringLiteral("kv.log"), data);
                        find_partner_edition(QDir::currentPath() + u'/');
                    },
                    {"copied C:\\KV\\MRW_logo.jpg\r\nbrd installed\n", "vantry_a\rbrd_b\r"}});
    targets.append({"settings_file",
                    [](const QByteArray& data) {
                        fresh_scratch_folder();
                        write_file(QStringLiteral("vozerovude.ini"), data);
                        ini_settings_store store(QDir::currentPath());
                        const QString name = read_setting(store, setting_key::studentname);
                        const QString email = read_setting(store, setting_key::email);
                        read_setting(store, setting_key::savedfont);
                        write_setting(store, setting_key::savedfont, QStringLiteral("14"));
                        // The save keeps every value it read and the value set reads back.
                        const ini_settings_store again(QDir::currentPath());
                        if (read_setting(again, setting_key::savedfont) != u"14"
                            || read_setting(again, setting_key::studentname) != name
                            || read_setting(again, setting_key::email) != email)
                            std::abort();
                    },
                    {"[stuff]\nstudentname=BOB\nsavedfont=12\n[order]\nemail=a@example.com\n",
                     "; notes\r\n[stuff]\r\nstudentname=\" PAT \"\r\nsavedfont = 12 ; c\r\n[order]\r\nemail=\"a,b\"\r\n",
                     "x=1\n[General]\ny=2\n[%General]\nz=\\x41\\n\\\"q\\\"\\0\n[my%20section]\nk%20x=@@at\nl=a, b\n"
                     "m=@ByteArray(x)\nn=@Variant(\\0)\n[stuff]\nshow%23answers=@String(a\\0b)\n",
                     "[stuff]\r\nstudentname=\"ZOE\r\n[\r\n[order\r\nemail=a@b\\\r\nnext=1\r\n",
                     "\xEF\xBB\xBF[stuff]\r\nstudentname=J\xC9R\xD4ME\r\nsavedfontname=Caf\xC3\xA9\r\n",
                     utf16_settings()},
                    0.25});
    targets.append({"key_store",
                    [](const QByteArray& data) {
                        fresh_scratch_folder();
                        write_file(QStringLiteral("keystore.json"), data);
                        registry_store store(QStringLiteral("keystore.json"));
                        QStringList names;
                        store.subkey_names(registry_root::current_user, QString(), names);
                        store.create_key(registry_root::current_user, QStringLiteral("Software\\Tamsel\\Fuzz"));
                    },
                    {sound_key_store()},
                    0.5});
    targets.append({"archive",
                    [](const QByteArray& data) {
                        fresh_scratch_folder();
                        write_file(QStringLiteral("data.zip"), data);
                        Module1::unzip_context context;
                        context.max_entry_bytes = 1024 * 1024;
                        context.max_total_bytes = 2 * 1024 * 1024;
                        Module1::unzip_files(QStringLiteral("data.zip"), QStringLiteral("out"), 0, 1, 0, 1, context);
                        Module1::archive_listing listing;
                        context.listing = &listing;
                        Module1::unzip_files(QStringLiteral("data.zip"), QStringLiteral("out"), 0, 0, 1, 1, context);
                    },
                    {sound_archive()},
                    0.5});
    return targets;
}

}  // namespace

const QList<reader_target>& reader_targets()
{
    static const QList<reader_target> targets = make_targets();
    return targets;
}

const reader_target* find_target(const QString& name)
{
    for (const reader_target& target : reader_targets())
        if (name == QLatin1String(target.name))
            return &target;
    return nullptr;
}

QString fresh_scratch_folder()
{
    static const std::unique_ptr<QTemporaryDir> scratch = std::make_unique<QTemporaryDir>();
    QDir folder(scratch->path());
    QDir::setCurrent(folder.path());
    for (const QString& entry : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = folder.filePath(entry);
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
    return folder.path();
}

}  // namespace tamsel::fuzz
