#pragma once
// The per-user settings store: text values by application, section and key,
// every read naming a default. The program uses the INI-file store; tests use
// the in-memory one or point XDG_CONFIG_HOME at a temporary folder.

#include "model/settings_keys.h"
#include "platform/error_log.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QVariant>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace tamsel {

// What the user is told once per session about the settings files, and the
// error-log line that goes with it.
struct settings_notice {
    QString message;
    step_error log;
};

class settings_store {
public:
    virtual ~settings_store() = default;
    virtual QString get(const QString& application, const QString& section, const QString& key,
                        const QString& default_value) const = 0;
    virtual void set(const QString& application, const QString& section, const QString& key,
                     const QString& value) = 0;
    // Sets the value to what change makes of the value stored now
    // (default_value when there is none). A store shared with other copies
    // of the program reads and writes in one step, so that two copies
    // counting at once both count.
    virtual void update(const QString& application, const QString& section, const QString& key,
                        const QString& default_value, const std::function<QString(const QString&)>& change)
    {
        set(application, section, key, change(get(application, section, key, default_value)));
    }
    // Who hears of values that could not be saved and of a damaged settings
    // file that was kept aside; a store that keeps nothing on disk has
    // nothing to tell.
    virtual void set_notice_handler(std::function<void(const settings_notice&)> /*handler*/) {}
};

// One INI file per application name under the user's configuration folder
// (QStandardPaths::GenericConfigLocation + "/tamsel/"), section = group.
//
// A value that cannot be written (a file in the way of the folder, a full
// disk, another copy of the program holding the file's lock past its
// time-out) is kept for the rest of the session: reads give it back, and
// the next save that succeeds writes it too; the notice handler hears of
// this once a session for each file. A settings file that is no regular
// file (a symbolic link, a named pipe that would block) or is over
// kSettingsFileCap is never read; it is kept aside before the first save
// writes a new one. A file in another encoding than UTF-8 (Latin-1, UTF-16,
// UTF-8 with a byte-order mark) is read in its encoding; the first save
// that succeeds keeps a copy byte for byte as "<file>.original" and writes
// the same letters in UTF-8 (the file stays at its name until then). Each
// such file is told of and logged once.
//
// QSettings reads and writes its INI form through files only: its copies
// go into a private scratch folder in the settings folder (never into the
// temporary folder, so a full temporary folder changes nothing and no copy
// of the settings lies outside their folder). A scratch folder is locked
// while it is used; one that a killed copy left behind is removed when the
// next store is made. A settings file that is there but cannot be read is
// told of once; its values read as their defaults, and nothing is saved
// over it this session.
//
// Every save reads, changes and writes the file under its lock, and the
// file is replaced whole (file_writes): a failed save leaves it as it was.
class ini_settings_store final : public settings_store {
public:
    // A settings file holds a few dozen short values.
    static constexpr qint64 kSettingsFileCap = 1024 * 1024;

    ini_settings_store();
    explicit ini_settings_store(QString folder);
    QString get(const QString& application, const QString& section, const QString& key,
                const QString& default_value) const override;
    void set(const QString& application, const QString& section, const QString& key,
             const QString& value) override;
    void update(const QString& application, const QString& section, const QString& key,
                const QString& default_value, const std::function<QString(const QString&)>& change) override;
    QString folder() const { return folder_; }
    void set_notice_handler(std::function<void(const settings_notice&)> handler) override
    {
        notice_ = std::move(handler);
    }

private:
    // What lies at an application's settings file.
    struct file_view {
        bool present = false;          // a regular file of ours, read
        bool folder = false;           // a folder at the name: never moved
        std::optional<QString> damage; // not ours (link, pipe, far too large): kept aside before a save
        QString unreadable;            // there, but it could not be read
        QString encoding;              // not plain UTF-8: "Latin-1", "UTF-16", ...; empty when UTF-8
        QByteArray utf8;               // the file's text in UTF-8
    };
    // Sets the key of application to what change makes of its value now
    // (nullopt: as it is), under the file's lock.
    void change_value(const QString& application, const QString& key, const QString& default_value,
                      const std::function<QString(const QString&)>& change);
    QString file_of(const QString& application) const;
    file_view look(const QString& application) const;
    // The file's new bytes: utf8 with the pending values set, in QSettings'
    // INI form, checked to hold every key; nullopt and the reason otherwise.
    std::optional<QByteArray> settings_bytes(const QByteArray& utf8, const QHash<QString, QString>& pending,
                                             QString& reason) const;
    // Writes the file of view with the pending values, under the caller's
    // lock; what the user is to be told goes into notices.
    bool save(const QString& file, file_view view, const QHash<QString, QString>& pending, QString& reason,
              QList<std::pair<QString, settings_notice>>& notices) const;
    // Every value of the file whose UTF-8 text is utf8, by "section/key";
    // nullptr when they could not be read (why in reason).
    const QHash<QString, QVariant>* values_of(const QString& application, const QByteArray& utf8,
                                              QString* reason = nullptr) const;
    // Tells of one thing about one file once a session.
    void tell_once(const QString& about, settings_notice notice) const;
    // Tells once that the file could not be read.
    void tell_unread(const QString& application, const QString& reason) const;

    QString folder_;
    // Values of this session that are not on disk: application -> "section/key" -> value.
    QHash<QString, QHash<QString, QString>> unsaved_;
    std::function<void(const settings_notice&)> notice_;
    mutable QSet<QString> told_;
    // Applications whose file was there but could not be read this session.
    mutable QSet<QString> unread_;
    struct parsed_file {
        bool valid = false;
        QByteArray utf8;
        QHash<QString, QVariant> values;
    };
    mutable QHash<QString, parsed_file> parsed_;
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
// Adds 1 to the number stored at the key (setting_number), in one step of
// the store.
void count_setting(settings_store& store, setting_key key, const QString& test_id = {});

// A stored number as the program reads it: leading digits after blanks, with
// an optional sign; anything else counts as 0 (a damaged value never stops a
// window from loading).
int setting_number(const QString& text);

}  // namespace tamsel
