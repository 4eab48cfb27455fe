#pragma once
// The INI form of the settings files, read and written by the program itself.
//
// The form on disk is the one QSettings writes in its IniFormat, so that
// every settings file an earlier version of the program wrote (through
// QSettings) reads as it did, and a file written now reads the same in an
// earlier version:
// - "[section]" opens a section. A section's name and a key are escaped:
//   letters, digits, "_", "-" and "." as they are, "/" as "\", any other
//   character up to U+00FF as "%XX" and above as "%UXXXX". "[General]" holds
//   the keys of no section, so a section named "General" is "[%General]".
// - "key=value": a value with a leading or trailing blank, or with ",", ";"
//   or "=", is put in quotes; '"' and "\" are escaped with "\", control
//   characters as "\n", "\r", "\t", "\0", "\xhh", ...; every other letter is
//   written as it is, in UTF-8. A text that starts with "@" is written
//   "@@..."; one that holds a NUL character "@String(...)".
// - ";" starts a comment: a line of its own, or the rest of a value line
//   outside quotes.
//
// Reading goes line by line. A line the reader cannot take is left out and
// counted, and never takes the lines after it with it: a line that is no
// header, no "key=value", no comment and not blank; a quote left open (which
// QSettings would carry on into the lines after it); a "\" at the end that
// would carry the value on to the next line; a control character (binary
// junk); an empty key; a header with no name. A header without its "]", or
// with more than a comment after it, is counted too, but still opens its
// section, so that the values below it do not land in the section before.
//
// What a value reads as, where QSettings gives no text: unquoted commas
// make a list for QSettings (which the old store read as an empty text); the
// program never writes one, and such a value reads as the text as it stands,
// commas and all. "@Invalid()" and the forms of other types than text
// ("@Variant(...)", "@DateTime(...)", "@Rect(...)", "@Size(...)",
// "@Point(...)") read as no value; "@ByteArray(...)" as its bytes in UTF-8.
// Such lines stay in the file as they are until the program sets their key.
//
// Keys compare with their letter case, as QSettings compares them here. A
// key given twice reads as its last line.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <utility>

namespace tamsel::settings_ini {

// A section's name or a key in its written form, and back.
QString escaped_key(QStringView key);
QString unescaped_key(QStringView written);
// A value in its written form (quoted where it must be), and what a written
// value reads as; nullopt for the forms of other types than text.
QString escaped_value(QStringView value);
std::optional<QString> unescaped_value(QStringView written);

class document {
public:
    // The lines of text, each taken or left out.
    static document parse(QStringView text);

    // The value of key in section; nullopt when the file has none (or holds
    // a value of another type than text there).
    std::optional<QString> value(const QString& section, const QString& key) const;
    // Sets the value: on the line that holds it now, else on a new line at
    // the end of its section, else in a new section at the end. Every other
    // line stays as it is, in its place.
    void set(const QString& section, const QString& key, const QString& value);
    // The file's bytes: UTF-8, each line ended by LF.
    QByteArray bytes() const;

    // The lines left out, by their number in the text (from 1).
    const QList<int>& skipped_lines() const { return skipped_; }
    bool whole() const { return skipped_.isEmpty(); }
    // Some line taken is a header or a "key=value" (not only comments and
    // blank lines).
    bool holds_settings() const;
    // Every key that holds a line, as "section/key" (a key of no section
    // alone), with what it reads as; in the order of their lines.
    QList<std::pair<QString, std::optional<QString>>> values() const;

private:
    enum class kind { blank, comment, header, value };
    struct line {
        kind what = kind::blank;
        QString text;     // as it is written back
        QString section;  // the section it opens or stands in
        QString key;      // value lines: the key, unescaped
        QString key_text; // value lines: the written text before "="
        std::optional<QString> value;
    };
    void index();
    QList<line> lines_;
    QList<int> skipped_;
    // "section/key" -> the line that holds its value.
    QHash<QString, qsizetype> last_;
};

}  // namespace tamsel::settings_ini
