/*
 * Reads and writes the settings INI form line by line, so a file can be changed without rewriting
 * the lines it does not touch. parse sorts each line into blank, comment, header or value. It
 * keeps the line's written text and section, and for a value line the unescaped key, the raw text
 * before "=" and what the value reads as. index maps each "section/key" to the last value line
 * holding it; value reads through that map and set rewrites or inserts a line and then rebuilds
 * it. bytes joins the kept texts. The key and value escapers are shared by reading and writing.
 */
#include "platform/settings_ini.h"

#include "platform/text_files.h"

#include <algorithm>

namespace tamsel::settings_ini {

namespace {

// Upper-case digits for the "%XX" and "%UXXXX" key escapes. Values are escaped with lower-case
// digits through QString::number.
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool is_blank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Blanks off both ends: spaces and tabs only, as the INI form has them (other
// white space is a letter of the name).
QStringView without_blanks(QStringView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && is_blank(text[begin]))
        ++begin;
    while (end > begin && is_blank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool is_hex(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

int hex_value(QChar c)
{
    const char16_t u = c.unicode();
    // Expects a hex digit. OR-ing with 0x20 folds 'A'..'F' onto 'a'..'f': 'C' (0x43) becomes 'c'
    // (0x63), which gives 12.
    return u <= u'9' ? u - u'0' : (u | 0x20) - u'a' + 10;
}

// The letter of "\c", or 0 when c is no such escape.
char16_t simple_escape(char16_t c)
{
    switch (c) {
    case u'a': return u'\a';
    case u'b': return u'\b';
    case u'f': return u'\f';
    case u'n': return u'\n';
    case u'r': return u'\r';
    case u't': return u'\t';
    case u'v': return u'\v';
    case u'"': return u'"';
    case u'?': return u'?';
    case u'\'': return u'\'';
    case u'\\': return u'\\';
    default: return 0;
    }
}

// Binary junk: a control character (a line end cannot stand in a line of
// the INI form), or a half of a surrogate pair standing alone (UTF-16 bytes
// that are no text; it has no UTF-8 form to write back).
bool holds_junk(QStringView line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c.unicode() < 0x20 && c != u'\t')
            return true;
        // A valid pair is stepped over whole, so only a half standing alone reaches the
        // isSurrogate test.
        if (c.isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

QString path_of(const QString& section, const QString& key)
{
    return section.isEmpty() ? key : section + QLatin1Char('/') + key;
}

// The section a header's name opens: "General" is the keys of no section,
// "%General" the section named General.
QString section_of(QStringView name)
{
    // "general" is matched in any letter case. For "%general", only the "%" is dropped, so
    // "%GENERAL" opens the section "GENERAL". Any other name is unescaped, so "a%20b" opens "a b".
    if (name.compare(u"general", Qt::CaseInsensitive) == 0)
        return {};
    if (name.compare(u"%general", Qt::CaseInsensitive) == 0)
        return name.sliced(1).toString();
    return unescaped_key(name);
}

QString header_of(const QString& section)
{
    if (section.isEmpty())
        return QStringLiteral("[General]");
    QString name = escaped_key(section);
    // A section whose escaped name is "general" in any case gets a "%", so it does not read back
    // as the keys of no section. "GENERAL" is written "[%GENERAL]", which section_of turns back
    // into "GENERAL".
    if (name.compare(u"general", Qt::CaseInsensitive) == 0)
        name.prepend(QLatin1Char('%'));
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// A text value as the program reads it: the "@" forms QSettings gives its
// values of other types, read as text where there is a text to read.
std::optional<QString> text_of(QString s)
{
    // "@ByteArray(" is 11 letters and "@String(" 8; chopped(1) drops the ")". A byte array's
    // letters are taken back to bytes with toLatin1 and read as UTF-8. Only forms ending in ")"
    // are checked, so "@String(abc" falls through and reads as written.
    if (!s.startsWith(u'@'))
        return s;
    if (s.endsWith(u')')) {
        if (s.startsWith(u"@ByteArray("))
            return QString::fromUtf8(QStringView(s).sliced(11).chopped(1).toLatin1());
        if (s.startsWith(u"@String("))
            return s.sliced(8).chopped(1);
        for (const char16_t* other : {u"@Variant(", u"@DateTime(", u"@Rect(", u"@Size(", u"@Point("})
            if (s.startsWith(QStringView(other)))
                return std::nullopt;
        if (s == u"@Invalid()")
            return std::nullopt;
    }
    // Undoes the doubling that escaped_value gives a leading "@": "@@x" reads as "@x".
    if (s.startsWith(u"@@"))
        return s.sliced(1);
    return s;
}

}  // namespace

QString escaped_key(QStringView key)
{
    QString result;
    result.reserve(key.size() * 3 / 2);
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (u == u'/') {
            result += QLatin1Char('\\');
        } else if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
                   || u == u'-' || u == u'.') {
            result += c;
        } else if (u <= 0xFF) {
            result += QLatin1Char('%');
            result += QLatin1Char(kHexDigits[u / 16]);
            result += QLatin1Char(kHexDigits[u % 16]);
        } else {
            result += QStringLiteral("%U");
            // Shifts of 12, 8, 4 and 0 give four digits, the highest first.
            for (int shift = 12; shift >= 0; shift -= 4)
                result += QLatin1Char(kHexDigits[(u >> shift) & 0xF]);
        }
    }
    return result;
}

QString unescaped_key(QStringView written)
{
    QString result;
    result.reserve(written.size());
    const qsizetype size = written.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = written[i];
        if (c == u'\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        // A "%" as the last letter stays as it is.
        if (c != u'%' || i == size - 1) {
            result += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        qsizetype digits = 2;
        if (written[first] == u'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        // "%U" takes four hex digits, any other "%" two. When too few letters are left or they are
        // not hex, only the "%" is kept literally and the scan goes on after it, so "%zz" reads as
        // "%zz".
        const ushort code = first + digits <= size ? written.sliced(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

// A value holding NUL is wrapped as "@String(...)" and a leading "@" is doubled; text_of undoes
// both on reading. The wrapped text is then escaped letter by letter.
QString escaped_value(QStringView value)
{
    QString text;
    if (value.contains(QChar(0)))
        text = QStringLiteral("@String(") + value.toString() + QLatin1Char(')');
    else if (value.startsWith(u'@'))
        text = QLatin1Char('@') + value.toString();
    else
        text = value.toString();

    QString result;
    result.reserve(text.size() * 3 / 2 + 2);
    bool quotes = false;
    // After "\xhh" or "\0" a hex digit would be read as part of the escape.
    bool escape_hex_digit = false;
    // Lower case and unpadded: 0x1B becomes "\x1b" and a lone U+D800 "\xd800".
    const auto hex_escape = [&result](char16_t u) { result += QStringLiteral("\\x") + QString::number(u, 16); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == u';' || u == u',' || u == u'=')
            quotes = true;
        // escape_hex_digit stays set across a run of hex digits, since continue skips its reset.
        // NUL followed by "12" is written "\0\x31\x32".
        if (escape_hex_digit && is_hex(c)) {
            hex_escape(u);
            continue;
        }
        escape_hex_digit = false;
        switch (u) {
        case 0:
            result += QStringLiteral("\\0");
            escape_hex_digit = true;
            break;
        case u'\a': result += QStringLiteral("\\a"); break;
        case u'\b': result += QStringLiteral("\\b"); break;
        case u'\f': result += QStringLiteral("\\f"); break;
        case u'\n': result += QStringLiteral("\\n"); break;
        case u'\r': result += QStringLiteral("\\r"); break;
        case u'\t': result += QStringLiteral("\\t"); break;
        case u'\v': result += QStringLiteral("\\v"); break;
        case u'"':
        case u'\\':
            result += QLatin1Char('\\');
            result += c;
            break;
        default: {
            // A half of a surrogate pair standing alone has no UTF-8 form.
            const bool paired = c.isHighSurrogate() ? i + 1 < text.size() && text[i + 1].isLowSurrogate()
                                : c.isLowSurrogate() ? i > 0 && text[i - 1].isHighSurrogate()
                                                     : true;
            // Control characters without a named escape, and surrogate halves standing alone,
            // become "\xhh". Example: 0x1B followed by 'a' gives "\x1b\x61".
            if (u <= 0x1F || !paired) {
                hex_escape(u);
                escape_hex_digit = true;
            } else {
                result += c;
            }
        }
        }
    }
    // A tab is already written "\t" at this point, so only a space can stand at either end of
    // result.
    if (quotes || result.startsWith(u' ') || result.endsWith(u' '))
        return QLatin1Char('"') + result + QLatin1Char('"');
    return result;
}

std::optional<QString> unescaped_value(QStringView written)
{
    QString result;
    result.reserve(written.size());
    const qsizetype n = written.size();
    qsizetype i = 0;
    bool in_quotes = false;
    bool quoted = false;
    // Trailing blanks are dropped from an unquoted value, down to what an
    // escape or a quote put there; a value ended by an escape keeps them.
    bool chop_at_end = true;
    qsizetype chop_limit = 0;
    const auto skip_blanks = [&] {
        while (i < n && is_blank(written[i]))
            ++i;
    };
    // Leading blanks are never part of an unquoted value: " v" reads as "v".
    skip_blanks();
    while (i < n) {
        const QChar c = written[i];
        if (c == u'\\') {
            // A "\" as the last letter ends the value and keeps its trailing blanks.
            if (++i >= n) {
                chop_at_end = false;
                break;
            }
            const char16_t e = written[i++].unicode();
            if (const char16_t code = simple_escape(e)) {
                result += QChar(code);
                chop_limit = result.size();
                continue;
            }
            // "\x" followed by a letter that is not hex drops the "\x" and keeps the letter: "\xg"
            // reads as "g". "\x" at the very end ends the value the way a lone "\" does.
            const bool hex = e == u'x' && i < n && is_hex(written[i]);
            if (e == u'x' && i >= n) {
                chop_at_end = false;
                break;
            }
            // simple_escape has no case for '0', so "\0" comes here. Octal and hex escapes read as
            // many digits as follow: "\101" is 1*64 + 0*8 + 1 = 65, 'A', and "\x41" is 'A' too.
            if (hex || (e >= u'0' && e <= u'7')) {
                // The code wraps at 16 bits, as QSettings reads it.
                char16_t code = hex ? 0 : char16_t(e - u'0');
                while (i < n && (hex ? is_hex(written[i]) : written[i] >= u'0' && written[i] <= u'7')) {
                    code = char16_t(hex ? (code << 4) + hex_value(written[i]) : (code << 3) + (written[i].unicode() - u'0'));
                    ++i;
                }
                result += QChar(code);
                if (i >= n) {
                    chop_at_end = false;
                    break;
                }
                chop_limit = result.size();
                continue;
            }
            // Any other letter after "\" is dropped.
            chop_limit = result.size();
            continue;
        }
        // Quotes are dropped and only toggle in_quotes. After a closing quote, blanks are skipped,
        // so `"a"  b` reads as "ab".
        if (c == u'"') {
            ++i;
            quoted = true;
            in_quotes = !in_quotes;
            if (!in_quotes) {
                skip_blanks();
                chop_limit = result.size();
            }
            continue;
        }
        // A plain run is copied up to the next "\" or quote, whatever in_quotes is.
        qsizetype j = i + 1;
        while (j < n && written[j] != u'\\' && written[j] != u'"')
            ++j;
        result += written.sliced(i, j - i);
        i = j;
    }
    // Only values with no quote at all lose trailing blanks, and only down to chop_limit. For
    // `ab\t ` the escape sets the limit at 3, so only the final space goes and "ab" plus a tab
    // remains.
    if (chop_at_end && !quoted) {
        qsizetype end = result.size();
        while (end > chop_limit && is_blank(result[end - 1]))
            --end;
        result.truncate(end);
    }
    // The "@" forms are recognised on the unescaped text, whether it was quoted or not.
    return text_of(std::move(result));
}

document document::parse(QStringView text)
{
    document doc;
    QString section;
    const QStringList lines = text_files::split_lines(text.toString());
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QStringView raw = lines[n];
        // The byte order mark is taken off the first line only and is not kept in any line's text,
        // so bytes() writes none.
        if (n == 0 && raw.startsWith(QChar(0xFEFF)))
            raw = raw.sliced(1);
        const auto skip = [&doc, n] { doc.skipped_.append(static_cast<int>(n + 1)); };
        // A skipped line is counted but not kept in lines_, so bytes() does not write it back.
        if (holds_junk(raw)) {
            skip();
            continue;
        }
        qsizetype start = 0;
        while (start < raw.size() && is_blank(raw[start]))
            ++start;
        const QStringView t = raw.sliced(start);
        line l;
        l.section = section;
        l.text = raw.toString();
        // Only ";" after leading blanks makes a comment line; the raw text, indentation included,
        // is kept.
        if (t.isEmpty() || t.startsWith(u';')) {
            l.what = t.isEmpty() ? kind::blank : kind::comment;
            doc.lines_.append(l);
            continue;
        }
        // Where the line ends and its "=" stands, as QSettings finds them: a
        // "\" takes the letter after it, quotes hide "=" and ";", and ";"
        // starts a comment.
        bool in_quotes = false;
        bool carried_on = false;
        qsizetype equals = -1;
        qsizetype end = t.size();
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t[i];
            if (c == u'\\') {
                if (i + 1 >= t.size()) {
                    carried_on = true;
                    break;
                }
                ++i;
            } else if (c == u'"') {
                in_quotes = !in_quotes;
            } else if (c == u'=') {
                if (!in_quotes && equals < 0)
                    equals = i;
            } else if (c == u';' && !in_quotes) {
                end = i;
                break;
            }
        }
        // An open quote or a "\" at the end skips the whole line, so it never runs into the lines
        // after it.
        if (in_quotes || carried_on) {
            skip();
            continue;
        }
        const QStringView e = t.first(end);
        if (e.startsWith(u'[')) {
            const qsizetype close = e.indexOf(u']');
            // The name is the text between "[" and the first "]", without blanks; with no "]" it
            // is the rest of the line. A comment after the header is already cut off in e.
            const QStringView name = without_blanks(close < 0 ? e.sliced(1) : e.sliced(1, close - 1));
            if (name.isEmpty()) {
                skip();
                continue;
            }
            section = section_of(name);
            l.what = kind::header;
            l.section = section;
            // A stray tail or a missing "]" counts the line as skipped, but the header is kept
            // with its text rewritten: "[ Sec ] x" is written back as "[Sec]".
            if (close < 0 || !without_blanks(e.sliced(close + 1)).isEmpty()) {
                skip();
                l.text = header_of(section);
            }
            doc.lines_.append(l);
            continue;
        }
        // The key is the text before the first "=" outside quotes, without trailing blanks. "
        // name = v" gives the key "name" and key_text "  name ", and set keeps that key_text. "
        // =x" has an empty key and is skipped.
        qsizetype key_end = equals;
        while (key_end > 0 && is_blank(e[key_end - 1]))
            --key_end;
        if (equals < 0 || key_end == 0) {
            skip();
            continue;
        }
        l.what = kind::value;
        l.key = unescaped_key(e.first(key_end));
        l.key_text = raw.first(start + equals).toString();
        l.value = unescaped_value(e.sliced(equals + 1));
        doc.lines_.append(l);
    }
    doc.index();
    return doc;
}

void document::index()
{
    // A later line with the same path overwrites the earlier entry, so a key given twice maps to
    // its last line.
    last_.clear();
    for (qsizetype i = 0; i < lines_.size(); ++i)
        if (lines_[i].what == kind::value)
            last_.insert(path_of(lines_[i].section, lines_[i].key), i);
}

std::optional<QString> document::value(const QString& section, const QString& key) const
{
    const auto at = last_.constFind(path_of(section, key));
    // nullopt both for a key with no line and for a line whose value is of another type than text.
    return at == last_.constEnd() ? std::nullopt : lines_[*at].value;
}

void document::set(const QString& section, const QString& key, const QString& value)
{
    const auto at = last_.constFind(path_of(section, key));
    if (at != last_.constEnd()) {
        line& l = lines_[*at];
        // The whole line is rebuilt from key_text, so a comment after the old value is not kept.
        l.text = l.key_text + QLatin1Char('=') + escaped_value(value);
        l.value = value;
        return;
    }
    line l;
    l.what = kind::value;
    l.section = section;
    l.key = key;
    l.key_text = escaped_key(key);
    l.text = l.key_text + QLatin1Char('=') + escaped_value(value);
    l.value = value;
    // After the last header or value of the section; the keys of no section
    // stand above the first header.
    qsizetype after = -1;
    for (qsizetype i = 0; i < lines_.size(); ++i)
        if (lines_[i].section == section && (lines_[i].what == kind::header || lines_[i].what == kind::value))
            after = i;
    // Only header and value lines count, so a new key goes before the comments and blank lines
    // that end its section. A key of no section with no line yet goes in at index 0, the top of
    // the file.
    if (after >= 0 || section.isEmpty()) {
        lines_.insert(after + 1, l);
    } else {
        // A blank line separates the new section unless the file is empty or already ends with a
        // blank line.
        if (!lines_.isEmpty() && lines_.back().what != kind::blank)
            lines_.append(line{});
        line header;
        header.what = kind::header;
        header.section = section;
        header.text = header_of(section);
        lines_.append(header);
        lines_.append(l);
    }
    // Inserts shift the positions after them, so the whole map is rebuilt.
    index();
}

QByteArray document::bytes() const
{
    QString text;
    for (const line& l : lines_) {
        text += l.text;
        text += QLatin1Char('\n');
    }
    return text.toUtf8();
}

bool document::holds_settings() const
{
    // A header kept with rewritten text counts here too.
    return std::any_of(lines_.cbegin(), lines_.cend(),
                       [](const line& l) { return l.what == kind::header || l.what == kind::value; });
}

QList<std::pair<QString, std::optional<QString>>> document::values() const
{
    QList<std::pair<QString, std::optional<QString>>> result;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (lines_[i].what != kind::value)
            continue;
        const QString path = path_of(lines_[i].section, lines_[i].key);
        // Only a path's last line is listed, at its own position: a=1, b=2, a=3 gives b=2 and then
        // a=3.
        if (last_.value(path) == i)
            result.append({path, lines_[i].value});
    }
    return result;
}

}  // namespace tamsel::settings_ini
