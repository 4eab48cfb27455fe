#include "platform/spoken_text.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace tamsel::ui {

namespace {

// What ends a sentence, and what may close a sentence after its stop.
constexpr QStringView kStops = u".?!:;";
constexpr QStringView kClosers = u")]\"'\u2019\u201D";

// Tags after which a page goes on with a new line or block: shown as a blank.
bool breaks_line(QStringView tag)
{
    static const QStringView kBreaking[] = {
        u"br", u"p", u"div", u"li", u"ul", u"ol", u"dl", u"dt", u"dd", u"tr", u"td", u"th", u"table",
        u"hr", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"blockquote", u"pre", u"center"};
    for (QStringView name : kBreaking)
        if (tag.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The character an entity's name (between "&" and ";") stands for, or
// nothing for a name that is none.
std::optional<char32_t> entity_character(QStringView name)
{
    struct named {
        QStringView name;
        char32_t character;
    };
    static const named kNamed[] = {{u"lt", U'<'},    {u"gt", U'>'},   {u"amp", U'&'},
                                   {u"quot", U'"'},  {u"apos", U'\''}, {u"nbsp", U' '}};
    for (const named& entity : kNamed)
        if (name == entity.name)
            return entity.character;
    if (name.size() < 2 || name.front() != u'#')
        return std::nullopt;
    const bool hex = name.at(1) == u'x' || name.at(1) == u'X';
    const QStringView digits = name.mid(hex ? 2 : 1);
    // Digits only (the number reader would take a sign or blanks as well).
    static constexpr QStringView kHexDigits = u"0123456789abcdefABCDEF";
    for (QChar c : digits)
        if (!kHexDigits.left(hex ? kHexDigits.size() : 10).contains(c))
            return std::nullopt;
    bool ok = false;
    const uint code = digits.toUInt(&ok, hex ? 16 : 10);
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return static_cast<char32_t>(code);
}

}  // namespace

QString lines_of_markup(const QString& markup)
{
    QString text;
    text.reserve(markup.size());
    // What is due before the next character shown: nothing, a blank, or a
    // line end (which takes the place of any blank beside it).
    enum class gap { none, blank, line } due = gap::none;
    auto show = [&](QStringView shown) {
        if (due != gap::none && !text.isEmpty())
            text += due == gap::line ? u'\n' : u' ';
        due = gap::none;
        text += shown;
    };
    const qsizetype size = markup.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = markup.at(i);
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            if (due == gap::none)
                due = gap::blank;
            ++i;
            continue;
        }
        if (c == u'<' && i + 1 < size) {
            const QChar next = markup.at(i + 1);
            const qsizetype end = markup.indexOf(u'>', i + 1);
            if (end > 0 && (next.isLetter() || next == u'/' || next == u'!') && next.unicode() < 0x80) {
                qsizetype name_end = i + 1 + (next == u'/' ? 1 : 0);
                const qsizetype name_start = name_end;
                while (name_end < end && markup.at(name_end).isLetterOrNumber())
                    ++name_end;
                if (breaks_line(QStringView(markup).mid(name_start, name_end - name_start)))
                    due = gap::line;
                i = end + 1;
                continue;
            }
        }
        if (c == u'&') {
            const qsizetype end = markup.indexOf(u';', i + 1);
            if (end > i + 1 && end - i <= 10) {
                if (const std::optional<char32_t> character =
                        entity_character(QStringView(markup).mid(i + 1, end - i - 1))) {
                    show(QString::fromUcs4(&*character, 1));
                    i = end + 1;
                    continue;
                }
            }
        }
        show(QStringView(&markup.constData()[i], 1));
        ++i;
    }
    return text;
}

QString text_of_markup(const QString& markup)
{
    return lines_of_markup(markup).replace(u'\n', u' ');
}

QString as_spoken(const QString& shown)
{
    static const QRegularExpression line_end(QStringLiteral("\\r\\n|[\\r\\n\\x{2028}\\x{2029}]"));
    QStringList sentences;
    for (const QString& line : shown.split(line_end)) {
        QString sentence = line.simplified();
        if (sentence.isEmpty())
            continue;
        // A stop inside closing brackets or quotes ends the line as well:
        // "(Select two.)".
        qsizetype last = sentence.size() - 1;
        while (last > 0 && kClosers.contains(sentence.at(last)))
            --last;
        if (!kStops.contains(sentence.at(last)))
            sentence += u'.';
        sentences << sentence;
    }
    return sentences.join(u' ');
}

}  // namespace tamsel::ui
