// The settings files' INI form against QSettings, which wrote the settings
// files of earlier versions and reads them in those versions: each way, a
// value comes back as it went in.

#include "platform/settings_ini.h"
#include "support/test_support.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <optional>
#include <random>
#include <vector>

using namespace tamsel;
using settings_ini::document;

namespace {

struct setting {
    QString section;
    QString key;
    QString value;
};

QString name_of(const setting& s)
{
    return QStringLiteral("[%1] %2 = \"%3\"").arg(s.section, s.key, s.value);
}

// Values that have broken INI readers and writers: blanks at the ends,
// quotes, the characters the form itself uses, line ends, letters beyond
// ASCII and beyond the 16-bit range, control characters, NUL, "@".
std::vector<setting> tricky_settings()
{
    const QStringList values = {
        QStringLiteral(" 1"),
        QStringLiteral("1 "),
        QStringLiteral("   "),
        QStringLiteral("\tx\t"),
        QStringLiteral("say \"hi\""),
        QStringLiteral("\""),
        QStringLiteral("a;b"),
        QStringLiteral("; not a comment"),
        QStringLiteral("a,b"),
        QStringLiteral("Smith, John"),
        QStringLiteral(","),
        QStringLiteral("a=b"),
        QStringLiteral("="),
        QStringLiteral("C:\\Program Files\\tamsel\\"),
        QStringLiteral("\\"),
        QStringLiteral("one\r\ntwo"),
        QStringLiteral("\n"),
        QStringLiteral("line\rend"),
        QStringLiteral("J\u00c9R\u00d4ME \u00d1and\u00fa \u4e2d\u6587"),
        QStringLiteral("\U0001F600 smile"),
        QString(),
        QStringLiteral("@x"),
        QStringLiteral("@@"),
        QStringLiteral("@ByteArray(x)"),
        QStringLiteral("@Invalid()"),
        QStringLiteral("a") + QChar(0) + QStringLiteral("1"),
        QStringLiteral("\x01\x1f" "ab"),
        QStringLiteral("\x01" "f00d"),
        QStringLiteral("100%"),
        QStringLiteral("[stuff]"),
        QStringLiteral(" # not a comment "),
        QStringLiteral("\"quoted\""),
        QStringLiteral("\\x41"),
        QStringLiteral("pat@example.com"),
        QString(3000, u'x'),
    };
    const QStringList keys = {
        QStringLiteral("studentname"), QStringLiteral("key with blanks"), QStringLiteral("show#answers"),
        QStringLiteral("\u00c4\u00d6\u00dc"), QStringLiteral("\u4e2d"), QStringLiteral("a.b-c_d"),
        QStringLiteral("%41"), QStringLiteral("semi;colon"), QStringLiteral("eq=uals"),
        QStringLiteral("quote\"d"), QStringLiteral("[bracket]"),
    };
    const QStringList sections = {
        QStringLiteral("stuff"), QStringLiteral("70123"), QStringLiteral("General"),
        QStringLiteral("my section"), QStringLiteral("tip_of_the_day"), QStringLiteral("caf\u00e9;[x]"),
    };
    // 11 keys and 6 sections: every value gets a pair of its own.
    std::vector<setting> rows;
    for (qsizetype i = 0; i < values.size(); ++i)
        rows.push_back({sections[i % sections.size()], keys[i % keys.size()], values[i]});
    return rows;
}

// Texts drawn from the characters that matter to the form, with a fixed seed.
std::vector<setting> random_settings(int count)
{
    QStringList pool;
    for (const QChar c : QStringLiteral(" \t\"\\;,=[]%@#\r\nab\u00e9\u4e2d\x01\x7f"))
        pool << QString(c);
    pool << QString(QChar(0)) << QStringLiteral("\U0001F600");
    std::mt19937 random(20240611u);
    std::vector<setting> rows;
    for (int i = 0; i < count; ++i) {
        QString value;
        const int length = static_cast<int>(random() % 12);
        for (int n = 0; n < length; ++n)
            value += pool[static_cast<qsizetype>(random() % static_cast<std::uint32_t>(pool.size()))];
        rows.push_back({QStringLiteral("random"), QStringLiteral("k%1").arg(i), value});
    }
    return rows;
}

QString qsettings_path(const setting& s)
{
    return s.section + QLatin1Char('/') + s.key;
}

QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file name not used before: QSettings keeps what it read of a path and
// may not see a file that was replaced within the same moment.
class fresh_files {
public:
    QString next() { return dir_.filePath(QStringLiteral("settings-%1.ini").arg(++count_)); }

private:
    QTemporaryDir dir_;
    int count_ = 0;
};

struct value_set {
    const char* name;
    std::vector<setting> (*make)();
};

void PrintTo(const value_set& values, std::ostream* os)
{
    *os << values.name;
}

class SettingsIniRoundTrip : public ::testing::TestWithParam<value_set> {
protected:
    fresh_files files;
};

// A file that QSettings (an earlier version) wrote reads the same here, whole.
TEST_P(SettingsIniRoundTrip, WhatQSettingsWroteReadsTheSame)
{
    const std::vector<setting> rows = GetParam().make();
    const QString file = files.next();
    {
        QSettings earlier(file, QSettings::IniFormat);
        for (const setting& s : rows)
            earlier.setValue(qsettings_path(s), s.value);
        earlier.sync();
        ASSERT_EQ(earlier.status(), QSettings::NoError);
    }
    const document read = document::parse(QString::fromUtf8(read_bytes(file)));
    EXPECT_TRUE(read.whole()) << read.skipped_lines().size() << " lines left out";
    for (const setting& s : rows) {
        SCOPED_TRACE(name_of(s).toStdString());
        EXPECT_EQ(read.value(s.section, s.key), std::optional<QString>(s.value));
    }
}

// A file written here reads the same in QSettings (an earlier version) and
// here, also after values of an earlier version's file were changed.
TEST_P(SettingsIniRoundTrip, WhatIsWrittenReadsTheSameInQSettings)
{
    std::vector<setting> rows = GetParam().make();
    // A half of a surrogate pair standing alone, which has no UTF-8 form.
    rows.push_back({QStringLiteral("stuff"), QStringLiteral("half"), QStringLiteral("x") + QChar(0xD83D) + QStringLiteral("1")});
    for (const bool over_earlier_file : {false, true}) {
        SCOPED_TRACE(over_earlier_file ? "changed in a file QSettings wrote" : "a new file");
        const QString earlier_file = files.next();
        const QString file = files.next();
        document written;
        if (over_earlier_file) {
            {
                QSettings earlier(earlier_file, QSettings::IniFormat);
                for (const setting& s : rows)
                    earlier.setValue(qsettings_path(s), QStringLiteral("earlier ") + s.value);
                earlier.setValue(QStringLiteral("other/kept"), QStringLiteral(" kept, as it was"));
            }
            written = document::parse(QString::fromUtf8(read_bytes(earlier_file)));
            ASSERT_TRUE(written.whole());
        }
        for (const setting& s : rows)
            written.set(s.section, s.key, s.value);
        tamsel::testing::temporary_folder::write_file(file, written.bytes());

        const QSettings earlier(file, QSettings::IniFormat);
        EXPECT_EQ(earlier.status(), QSettings::NoError);
        EXPECT_EQ(earlier.allKeys().size(), static_cast<qsizetype>(rows.size()) + (over_earlier_file ? 1 : 0));
        const document again = document::parse(QString::fromUtf8(read_bytes(file)));
        EXPECT_TRUE(again.whole());
        for (const setting& s : rows) {
            SCOPED_TRACE(name_of(s).toStdString());
            const QVariant value = earlier.value(qsettings_path(s));
            EXPECT_EQ(value.typeId(), QMetaType::QString) << value.typeName();
            EXPECT_EQ(value.toString(), s.value);
            EXPECT_EQ(again.value(s.section, s.key), std::optional<QString>(s.value));
        }
        if (over_earlier_file) {
            EXPECT_EQ(earlier.value(QStringLiteral("other/kept")).toString(), QStringLiteral(" kept, as it was"));
        }
    }
}

const value_set kValueSets[] = {
    {"TrickyValues", &tricky_settings},
    {"RandomValues", +[] { return random_settings(300); }},
};
INSTANTIATE_TEST_SUITE_P(SettingsIni, SettingsIniRoundTrip, ::testing::ValuesIn(kValueSets),
                         [](const ::testing::TestParamInfo<value_set>& info) { return std::string(info.param.name); });

// The forms a hand-edited file or another tool may give a value: each reads
// as QSettings reads it where that is a text; a list (unquoted commas) reads
// as the text as it stands, where the old store read an empty text; the
// forms of other types read as no value.
TEST(SettingsIni, ValuesInEveryFormReadAsQSettingsReadsThem)
{
    enum class qsettings_gives { the_same, a_list, no_text };
    const struct {
        const char* name;
        const char* line;
        std::optional<const char*> expected;
        qsettings_gives qsettings;
    } forms[] = {
        {"Plain", "k=value", "value", qsettings_gives::the_same},
        {"BlanksAroundTheEquals", "k  =  value  ", "value", qsettings_gives::the_same},
        {"QuotedBlanks", "k=\" 1 \"", " 1 ", qsettings_gives::the_same},
        {"EscapesInQuotes", "k=\"a\\\"b\\\\c\\n\"", "a\"b\\c\n", qsettings_gives::the_same},
        {"TextAfterTheQuotes", "k=\"a\" b ", "ab ", qsettings_gives::the_same},
        {"HexEscapes", "k=\\x41\\x42", "AB", qsettings_gives::the_same},
        {"HexEscapeBeyondLatin1", "k=\\x4e2d", "\xe4\xb8\xad", qsettings_gives::the_same},
        {"OctalEscape", "k=\\101", "A", qsettings_gives::the_same},
        {"OtherEscapeDropped", "k=a\\qb", "ab", qsettings_gives::the_same},
        {"EscapedBlankAtTheEnd", "k=a\\t", "a\t", qsettings_gives::the_same},
        {"CommentAfterTheValue", "k=value ; a note", "value", qsettings_gives::the_same},
        {"SemicolonInQuotes", "k=\"a;b\"", "a;b", qsettings_gives::the_same},
        {"EqualsInTheValue", "k=a=b", "a=b", qsettings_gives::the_same},
        {"Utf8Letters", "k=J\xc3\x89R\xc3\x94ME", "J\xc3\x89R\xc3\x94ME", qsettings_gives::the_same},
        {"Empty", "k=", "", qsettings_gives::the_same},
        {"DoubleAt", "k=@@x", "@x", qsettings_gives::the_same},
        {"AtAlone", "k=@foo", "@foo", qsettings_gives::the_same},
        {"StringForm", "k=@String(a\\0\\x31)", std::nullopt, qsettings_gives::the_same},
        {"ByteArrayForm", "k=@ByteArray(abc)", "abc", qsettings_gives::the_same},
        {"UnquotedList", "k=a, b", "a, b", qsettings_gives::a_list},
        {"TrailingComma", "k=single,", "single,", qsettings_gives::a_list},
        {"QuotedItems", "k=\"a\", \"b\"", "a, b", qsettings_gives::a_list},
        {"Invalid", "k=@Invalid()", std::nullopt, qsettings_gives::no_text},
        {"VariantForm", "k=@Variant(\\0\\0\\0\\x7f)", std::nullopt, qsettings_gives::no_text},
        {"RectForm", "k=@Rect(1 2 3 4)", std::nullopt, qsettings_gives::no_text},
    };
    fresh_files files;
    for (const auto& f : forms) {
        SCOPED_TRACE(f.name);
        const QString file = files.next();
        const QByteArray text = QByteArray("[s]\n") + f.line + "\n";
        tamsel::testing::temporary_folder::write_file(file, text);
        const QSettings earlier(file, QSettings::IniFormat);
        const QVariant theirs = earlier.value(QStringLiteral("s/k"));
        const document read = document::parse(QString::fromUtf8(text));
        EXPECT_TRUE(read.whole());
        const std::optional<QString> ours = read.value(QStringLiteral("s"), QStringLiteral("k"));
        switch (f.qsettings) {
        case qsettings_gives::the_same:
            ASSERT_EQ(theirs.typeId() == QMetaType::QString || theirs.typeId() == QMetaType::QByteArray, true)
                << theirs.typeName();
            EXPECT_EQ(ours, std::optional<QString>(theirs.toString()));
            break;
        case qsettings_gives::a_list:
            EXPECT_EQ(theirs.typeId(), QMetaType::QStringList) << theirs.typeName();
            break;
        case qsettings_gives::no_text:
            EXPECT_TRUE(!theirs.isValid() || theirs.toString().isEmpty()) << theirs.typeName();
            break;
        }
        if (f.expected) {
            EXPECT_EQ(ours, std::optional<QString>(QString::fromUtf8(*f.expected)));
        } else if (f.qsettings == qsettings_gives::no_text) {
            EXPECT_EQ(ours, std::nullopt);
        }
    }
}

// Escaped keys and section names, "General" and the keys of no section, a
// key given twice: each as QSettings reads it.
TEST(SettingsIni, KeysAndSectionsReadAsQSettingsReadsThem)
{
    const QByteArray text = "root=1\n"
                            "[General]\n"
                            "more=2\n"
                            "[%General]\n"
                            "named=3\n"
                            "[my%20section]\n"
                            "k%20x=4\n"
                            "%U4E2D=5\n"
                            "show%23answers=6\n"
                            "twice=first\n"
                            "clé=7\n"
                            "[Stuff]\n"
                            "twice=other section\n"
                            "[my%20section]\n"
                            "twice=last\n";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("keys.ini"));
    tamsel::testing::temporary_folder::write_file(file, text);
    const QSettings earlier(file, QSettings::IniFormat);
    const document read = document::parse(QString::fromUtf8(text));
    EXPECT_TRUE(read.whole());
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } expected[] = {
        {"", "root", "1"},          {"", "more", "2"},
        {"General", "named", "3"},  {"my section", "k x", "4"},
        {"my section", "\xe4\xb8\xad", "5"}, {"my section", "show#answers", "6"},
        {"my section", "twice", "last"},     {"Stuff", "twice", "other section"},
        {"my section", "cl\xc3\xa9", "7"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(std::string(e.section) + "/" + e.key);
        const QString section = QString::fromUtf8(e.section);
        const QString key = QString::fromUtf8(e.key);
        EXPECT_EQ(read.value(section, key), std::optional<QString>(QString::fromUtf8(e.value)));
        EXPECT_EQ(earlier.value(section.isEmpty() ? key : section + u'/' + key).toString(), QString::fromUtf8(e.value));
    }
    EXPECT_EQ(read.value(QStringLiteral("stuff"), QStringLiteral("twice")), std::nullopt) << "keys keep their case";
}

// Line by line: a line that cannot be read is left out and counted, and the
// lines after it read as they stand. A header without its "]" still opens
// its section.
TEST(SettingsIni, ALineThatCannotBeReadIsLeftOutAlone)
{
    const struct {
        const char* name;
        QByteArray bad;
        const char* section_after;  // the section the lines after it are in
    } lines[] = {
        {"UnclosedQuote", "studentname=\"ZOE", "stuff"},
        {"UnclosedQuoteInTheKey", "stu\"dent=ZOE", "stuff"},
        {"LoneBracket", "[", "stuff"},
        {"HeaderWithoutItsBracket", "[order", "order"},
        {"HeaderWithMoreAfterIt", "[order] and more", "order"},
        {"EmptyHeader", "[ ]", "stuff"},
        {"NoEquals", "just some words", "stuff"},
        {"EmptyKey", "=value", "stuff"},
        {"CarriedOnByABackslash", "studentname=ZO\\", "stuff"},
        {"BinaryJunk", QByteArray("\x00\x01\x89PNG\x1a=\xff", 9), "stuff"},
        {"HashComment", "# a note", "stuff"},
    };
    fresh_files files;
    for (const auto& l : lines) {
        SCOPED_TRACE(l.name);
        const QByteArray text = "[stuff]\r\nsavedfont=16\r\n" + l.bad + "\r\nemail=pat@example.com\r\nputanswer=bottom\r\n";
        const document read = document::parse(QString::fromLatin1(text));
        EXPECT_EQ(read.skipped_lines(), QList<int>{3});
        EXPECT_EQ(read.value(QStringLiteral("stuff"), QStringLiteral("savedfont")), QStringLiteral("16"));
        const QString after = QString::fromUtf8(l.section_after);
        EXPECT_EQ(read.value(after, QStringLiteral("email")), QStringLiteral("pat@example.com"));
        EXPECT_EQ(read.value(after, QStringLiteral("putanswer")), QStringLiteral("bottom"));
        EXPECT_EQ(read.value(QStringLiteral("stuff"), QStringLiteral("studentname")), std::nullopt);

        // Written again, the file is whole, and QSettings reads it all.
        const QString file = files.next();
        tamsel::testing::temporary_folder::write_file(file, read.bytes());
        EXPECT_TRUE(document::parse(QString::fromUtf8(read.bytes())).whole());
        const QSettings earlier(file, QSettings::IniFormat);
        EXPECT_EQ(earlier.status(), QSettings::NoError);
        EXPECT_EQ(earlier.value(after + QStringLiteral("/email")).toString(), QStringLiteral("pat@example.com"));
    }
    // UTF-16 bytes that are no text: a half of a surrogate pair alone.
    const document read = document::parse(QStringLiteral("[stuff]\nname=a") + QChar(0xDF6B)
                                          + QStringLiteral("\nemail=pat@example.com\n"));
    EXPECT_EQ(read.skipped_lines(), QList<int>{2});
    EXPECT_EQ(read.value(QStringLiteral("stuff"), QStringLiteral("email")), QStringLiteral("pat@example.com"));
}

// A hand-edited file keeps its lines, their order and its comments; a value
// set is changed on its own line, a new one goes to the end of its section,
// and a new section to the end.
TEST(SettingsIni, SettingAValueChangesItsLineAlone)
{
    document file = document::parse(QStringLiteral("; my settings\r\n"
                                                   "[stuff]\r\n"
                                                   "studentname = PAT \r\n"
                                                   "savedfont=16\r\n"
                                                   "putanswer=bottom ; as I like it\r\n"
                                                   "\r\n"
                                                   "[order]\r\n"
                                                   "email=\"pat@example.com\"\r\n"));
    ASSERT_TRUE(file.whole());
    file.set(QStringLiteral("stuff"), QStringLiteral("savedfont"), QStringLiteral(" 14"));
    file.set(QStringLiteral("stuff"), QStringLiteral("show#answers"), QStringLiteral("1"));
    file.set(QStringLiteral("70123"), QStringLiteral("num_times"), QStringLiteral("3"));
    EXPECT_EQ(file.bytes(), "; my settings\n"
                            "[stuff]\n"
                            "studentname = PAT \n"
                            "savedfont=\" 14\"\n"
                            "putanswer=bottom ; as I like it\n"
                            "show%23answers=1\n"
                            "\n"
                            "[order]\n"
                            "email=\"pat@example.com\"\n"
                            "\n"
                            "[70123]\n"
                            "num_times=3\n");
    EXPECT_EQ(file.value(QStringLiteral("stuff"), QStringLiteral("studentname")), QStringLiteral("PAT"));
    EXPECT_EQ(file.value(QStringLiteral("stuff"), QStringLiteral("putanswer")), QStringLiteral("bottom"));
}

}  // namespace
