#include "chooser/tips_file.h"

#include <QFile>
#include <QFileInfo>

namespace tamsel::pick_a_quiz {

tips_read read_tips(const QString& path)
{
    tips_read result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.problem = QStringLiteral("%1 was not found").arg(path);
        return result;
    }
    if (!info.isFile() || info.size() > kTipsSizeCap) {
        result.problem = QStringLiteral("%1 is not a tips file").arg(path);
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problem = QStringLiteral("%1 could not be read").arg(path);
        return result;
    }
    const QByteArray bytes = file.read(kTipsSizeCap + 1);
    if (bytes.size() > kTipsSizeCap) {
        result.problem = QStringLiteral("%1 is not a tips file").arg(path);
        return result;
    }
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        const QString tip = line.trimmed();
        if (!tip.isEmpty())
            result.tips << tip;
    }
    if (result.tips.isEmpty())
        result.problem = QStringLiteral("%1 holds no tips").arg(path);
    return result;
}

bool tips_at_startup(const settings_store& store)
{
    return read_setting(store, setting_key::tips_at_startup).trimmed() != u"0";
}

void set_tips_at_startup(settings_store& store, bool show)
{
    write_setting(store, setting_key::tips_at_startup, show ? QStringLiteral("1") : QStringLiteral("0"));
}

int next_tip_index(const settings_store& store, int tip_count)
{
    bool ok = false;
    const int index = read_setting(store, setting_key::next_tip).trimmed().toInt(&ok);
    if (!ok || index < 0 || index >= tip_count)
        return 0;
    return index;
}

void set_next_tip_index(settings_store& store, int index)
{
    write_setting(store, setting_key::next_tip, QString::number(index));
}

}  // namespace tamsel::pick_a_quiz
