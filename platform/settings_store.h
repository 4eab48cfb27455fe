#pragma once
// The per-user settings store: text values by application, section and key,
// every read naming a default. The program uses the INI-file store; tests use
// the in-memory one or point XDG_CONFIG_HOME at a temporary folder.

#include "model/settings_keys.h"

#include <QHash>
#include <QString>

namespace tamsel {

class settings_store {
public:
    virtual ~settings_store() = default;
    virtual QString get(const QString& application, const QString& section, const QString& key,
                        const QString& default_value) const = 0;
    virtual void set(const QString& application, const QString& section, const QString& key,
                     const QString& value) = 0;
};

// One INI file per application name under the user's configuration folder
// (QStandardPaths::GenericConfigLocation + "/tamsel/"), section = group.
// A file that cannot be written keeps the value for this process only; the
// failure is reported by last_error().
class ini_settings_store final : public settings_store {
public:
    ini_settings_store();
    explicit ini_settings_store(QString folder);
    QString get(const QString& application, const QString& section, const QString& key,
                const QString& default_value) const override;
    void set(const QString& application, const QString& section, const QString& key,
             const QString& value) override;
    QString folder() const { return folder_; }
    QString last_error() const { return last_error_; }

private:
    QString file_of(const QString& application) const;
    QString folder_;
    QString last_error_;
};

class memory_settings_store final : public settings_store {
public:
    QString get(const QString& application, const QString& section, const QString& key,
                const QString& default_value) const override;
    void set(const QString& application, const QString& section, const QString& key,
             const QString& value) override;
    int size() const { return values_.size(); }

private:
    QHash<QString, QString> values_;
};

// Reads one value of the key index with its default. test_id names the
// section of the per-test values (num_times, survey_done).
QString read_setting(const settings_store& store, setting_key key, const QString& test_id = {});
void write_setting(settings_store& store, setting_key key, const QString& value,
                   const QString& test_id = {});

// A stored number as the program reads it: leading digits after blanks, with
// an optional sign; anything else counts as 0 (a damaged value never stops a
// window from loading).
int setting_number(const QString& text);

}  // namespace tamsel
