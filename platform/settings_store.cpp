#include "platform/settings_store.h"

#include "platform/text_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tamsel {

ini_settings_store::ini_settings_store()
    : ini_settings_store(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         + QStringLiteral("/tamsel"))
{
}

ini_settings_store::ini_settings_store(QString folder) : folder_(std::move(folder)) {}

QString ini_settings_store::file_of(const QString& application) const
{
    return folder_ + QLatin1Char('/') + application + QStringLiteral(".ini");
}

namespace {

QString group_key(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

}  // namespace

std::optional<QString> ini_settings_store::damage_of(const QString& application) const
{
    const QFileInfo info(file_of(application));
    // A folder at the name may hold the user's own files: it is never moved,
    // and the settings then cannot be saved.
    if ((!info.exists() && !info.isSymLink()) || info.isDir())
        return std::nullopt;
    if (!info.isFile())
        return QStringLiteral("%1: is not a regular file").arg(QDir::toNativeSeparators(info.filePath()));
    if (info.size() > kSettingsFileCap)
        return QStringLiteral("%1: is larger than %2 bytes").arg(QDir::toNativeSeparators(info.filePath())).arg(kSettingsFileCap);
    return std::nullopt;
}

void ini_settings_store::tell(settings_notice notice, bool& told)
{
    if (told)
        return;
    told = true;
    if (notice_)
        notice_(notice);
}

QString ini_settings_store::get(const QString& application, const QString& section,
                                const QString& key, const QString& default_value) const
{
    const auto kept = unsaved_.constFind(application);
    if (kept != unsaved_.constEnd()) {
        const auto value = kept->constFind(group_key(section, key));
        if (value != kept->constEnd())
            return *value;
    }
    if (damage_of(application))
        return default_value;
    QSettings store(file_of(application), QSettings::IniFormat);
    store.beginGroup(section);
    const QVariant value = store.value(key);
    if (!value.isValid())
        return default_value;
    return value.toString();
}

void ini_settings_store::set(const QString& application, const QString& section,
                             const QString& key, const QString& value)
{
    const QString file = file_of(application);
    std::optional<QString> damage = damage_of(application);
    if (damage) {
        const text_files::set_aside aside = text_files::keep_damaged_file(file, *damage);
        if (aside.kept) {
            tell({aside.notice, step_error::of(error_code::bad_file_format, aside.log_detail)}, told_kept_aside_);
            damage.reset();
        }
    }
    QHash<QString, QString>& pending = unsaved_[application];
    const auto waiting = pending.constFind(group_key(section, key));
    if (waiting != pending.constEnd() && *waiting == value)
        return;
    if (pending.isEmpty() && !damage) {
        QSettings current(file, QSettings::IniFormat);
        current.beginGroup(section);
        if (current.contains(key) && current.value(key).toString() == value) {
            unsaved_.remove(application);
            return;
        }
    }
    pending.insert(group_key(section, key), value);

    QString reason;
    if (!QDir().mkpath(folder_)) {
        reason = QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder_));
    } else if (damage) {
        reason = QStringLiteral("%1 cannot be replaced").arg(QDir::toNativeSeparators(file));
    } else {
        QSettings store(file, QSettings::IniFormat);
        for (auto it = pending.cbegin(); it != pending.cend(); ++it)
            store.setValue(it.key(), it.value());
        store.sync();
        if (store.status() == QSettings::NoError) {
            unsaved_.remove(application);
            return;
        }
        reason = QStringLiteral("%1 cannot be written").arg(QDir::toNativeSeparators(file));
    }
    const QString where = QDir::toNativeSeparators(file);
    tell({QStringLiteral("Your settings could not be saved to \"%1\" (%2). They are kept until the program ends.")
              .arg(where, reason),
          step_error::of(error_code::file_not_written, where + QStringLiteral(": ") + reason)},
         told_unsaved_);
}

static QString memory_key(const QString& a, const QString& s, const QString& k)
{
    return a + QChar(0x1f) + s + QChar(0x1f) + k;
}

QString memory_settings_store::get(const QString& application, const QString& section,
                                   const QString& key, const QString& default_value) const
{
    return values_.value(memory_key(application, section, key), default_value);
}

void memory_settings_store::set(const QString& application, const QString& section,
                                const QString& key, const QString& value)
{
    values_.insert(memory_key(application, section, key), value);
}

QString read_setting(const settings_store& store, setting_key key, const QString& test_id)
{
    const setting_spec& row = setting_info(key);
    const QString section = row.section.isEmpty() ? test_id : row.section.toString();
    return store.get(row.application.toString(), section, row.name.toString(),
                     row.default_value.toString());
}

void write_setting(settings_store& store, setting_key key, const QString& value,
                   const QString& test_id)
{
    const setting_spec& row = setting_info(key);
    const QString section = row.section.isEmpty() ? test_id : row.section.toString();
    store.set(row.application.toString(), section, row.name.toString(), value);
}

int setting_number(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    long long value = 0;
    bool any = false;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        any = true;
        value = value * 10 + (t[i].unicode() - u'0');
        if (value > 1'000'000'000) {
            value = 1'000'000'000;
            break;
        }
    }
    if (!any)
        return 0;
    return static_cast<int>(negative ? -value : value);
}

}  // namespace tamsel
