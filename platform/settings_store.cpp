#include "platform/settings_store.h"

#include <QDir>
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

QString ini_settings_store::get(const QString& application, const QString& section,
                                const QString& key, const QString& default_value) const
{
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
    QDir().mkpath(folder_);
    QSettings store(file_of(application), QSettings::IniFormat);
    store.beginGroup(section);
    if (store.value(key).toString() == value && store.contains(key))
        return;
    store.setValue(key, value);
    store.endGroup();
    store.sync();
    if (store.status() != QSettings::NoError)
        last_error_ = QStringLiteral("could not write %1").arg(file_of(application));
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
