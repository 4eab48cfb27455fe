#include "platform/spoken_text.h"

#include <QRegularExpression>
#include <QStringList>

namespace tamsel::ui {

QString as_spoken(const QString& shown)
{
    static const QRegularExpression line_end(QStringLiteral("\\r\\n|[\\r\\n\\x{2028}\\x{2029}]"));
    QStringList sentences;
    for (const QString& line : shown.split(line_end)) {
        QString sentence = line.simplified();
        if (sentence.isEmpty())
            continue;
        if (!QStringLiteral(".?!:;").contains(sentence.back()))
            sentence += u'.';
        sentences << sentence;
    }
    return sentences.join(u' ');
}

}  // namespace tamsel::ui
