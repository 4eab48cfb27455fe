/*
 * Text helpers for the quiz pages: numbers with a sign column, slot letters, searches that ignore
 * case, HTML escaping, lab marker names, and a picture's description read from a file next to it.
 */
#include "quiz/quiz_text.h"

#include "platform/file_names.h"
#include "platform/text_files.h"

#include <QFileInfo>

#include <cstdlib>

namespace tamsel::quiz_text {

// A non-negative number gets a blank where a minus sign would be: 5 gives " 5", and -5 gives "-5".
QString standard_number(int value)
{
    return value < 0 ? QString::number(value) : QStringLiteral(" ") + QString::number(value);
}

// 25 gives " 2.5", -5 gives "-.5" because a zero whole part is left out, and 30 gives " 3".
QString standard_tenths(int tenths)
{
    if (tenths % 10 == 0)
        return standard_number(tenths / 10);
    const int magnitude = std::abs(tenths);
    const int whole = magnitude / 10;
    const QString text = (whole == 0 ? QString() : QString::number(whole)) + u'.'
                         + QString::number(magnitude % 10);
    return (tenths < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + text;
}

QString slot_letter(int slot)
{
    // Slots 1 to 6 map to A to F; any other slot gives an empty string.
    if (slot < 1 || slot > 6)
        return {};
    return QString(QChar(u'A' + (slot - 1)));
}

bool contains_upper(const QString& haystack, const QString& needle)
{
    return haystack.toUpper().contains(needle.toUpper());
}

QString html_escaped(const QString& text)
{
    QString out = text.toHtmlEscaped();
    // Also escapes the single quote, so the text can go inside attributes quoted with single
    // quotes.
    out.replace(u'\'', QStringLiteral("&#39;"));
    return out;
}

bool is_lab_marker(const QString& text)
{
    return text == u"xxsim" || text == u"xxxdnd" || text == u"xxxmssim" || text == u"xxxmssim2" || text == u"winsim"
           || text == u"1900" || text == u"2950";
}

// Reads "<name>.alt.txt" next to the picture, up to 64 KiB, and folds its whitespace to single
// blanks. A missing, unreadable or blank file gives "Diagram <name>".
QString picture_text(const QString& path)
{
    // A description is a paragraph; anything larger is not one.
    constexpr qint64 kLongest = 64 * 1024;
    const QFileInfo picture(path);
    const QString named = QStringLiteral("Diagram ") + picture.fileName();
    const auto beside = file_names::find(picture.path(), picture.fileName() + QStringLiteral(".alt.txt"));
    if (!beside)
        return named;
    const text_files::read_result read = text_files::read_file(*beside, kLongest);
    if (!read.ok())
        return named;
    const QString text = text_files::decode_text(read.bytes).simplified();
    return text.isEmpty() ? named : text;
}

QString engine_failed_message()
{
    return QStringLiteral("The questions cannot be shown: the browser engine that shows them did not start. "
                          "The reason is written to the error log (error.log).");
}

}  // namespace tamsel::quiz_text
