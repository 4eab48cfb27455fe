#include "platform/spoken_text.h"

#include <QRegularExpression>
#include <QStringList>

namespace tamsel::ui {

namespace {

// What ends a sentence, and what may close a sentence after its stop.
constexpr QStringView kStops = u".?!:;";
constexpr QStringView kClosers = u")]\"'\u2019\u201D";

}  // namespace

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
