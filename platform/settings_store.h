#pragma once
// The per-user settings store: text values by application, section and key,
// every read naming a default. The program uses the INI-file store; tests use
// the in-memory one or point XDG_CONFIG_HOME at a temporary folder.

#include "model/settings_keys.h"
#include "platform/error_log.h"
#include "platform/settings_ini.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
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
// (QStandardPaths::GenericConfigLocation + "/tamsel/"), section = group. The
// files are read and written in the INI form that QSettings writes
// (settings_ini), so files of earlier versions read as they did.
//
// A value that cannot be written (a file in the way of the folder, a full
// disk, another copy of the program holding the file's lock past its
// time-out) is kept for the rest of the session: reads give it back, and
// the next save that succeeds writes it too; the notice handler hears of
// this once a session for each file.
//
// A settings file that is no regular file (a symbolic link, a named pipe that
// would block) or is over kSettingsFileCap is never read: the first read of
// the file keeps it aside (under the file's lock) and tells of it once, so a
// session that saves nothing tells of it too. When that cannot move it, the
// first save tries again.
//
// A file is read line by line, and the lines that cannot be read are left
// out (settings_ini): the values of every other line read as they stand.
// Before the first save writes a file without those lines, the file as it
// was is kept whole as "<file>.damaged" (or "-2", ...), and that is told of
// and logged once; the file written then is sound, so later sessions say
// nothing. A file in another encoding than UTF-8 (Latin-1, UTF-16, UTF-8
// with a byte-order mark, lines of UTF-8 and Latin-1 mixed) is read in its
// encoding; the first save that succeeds keeps a copy byte for byte as
// "<file>.original" and writes the same letters in UTF-8, told of and
// logged once. A kept copy leaves the file at its name until the new one
// replaces it, also where the file system has no hard links (the copy is
// then written and synced first), and a copy with the same bytes already
// there is not made again. A settings file that is there but cannot be read
// at all (an input/output error) is told of once; its values read as their
// defaults, and nothing is saved over it this session.
//
// Every save reads, changes and writes the file under its lock, and the
// file is replaced whole (file_writes): a failed save leaves it as it was.
// Nothing goes through the temporary folder. Scratch folders
// (".scratch-XXXXXX") that earlier versions made in the settings folder and
// a killed copy left behind are removed when a store is made.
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
        std::optional<QString> damage; // not ours (link, pipe, far too large): kept aside
        QString unreadable;            // there, but it could not be read
        QByteArray bytes;              // the file as it is on disk
    };
    // A file's bytes as read.
    struct parsed_file {
        bool valid = false;
        QByteArray bytes;
        QString encoding;  // not plain UTF-8: "Latin-1", "UTF-16", ...; empty when UTF-8
        settings_ini::document document;
    };
    struct pending_value {
        QString section;
        QString key;
        QString value;
    };
    // Sets the key of application to what change makes of its value now,
    // under the file's lock.
    void change_value(const QString& application, const QString& section, const QString& key,
                      const QString& default_value, const std::function<QString(const QString&)>& change);
    QString file_of(const QString& application) const;
    file_view look(const QString& application) const;
    const parsed_file& parsed(const QString& application, const QByteArray& bytes) const;
    // The value as the file of view holds it.
    QString stored(const QString& application, const file_view& view, const QString& section, const QString& key,
                   const QString& default_value) const;
    // Keeps aside what is not ours at the file's name, at its first read.
    void clear_damage(const QString& application) const;
    const QString* waiting(const QString& application, const QString& section, const QString& key) const;
    // Writes the file of view with the values this session has not saved,
    // under the caller's lock; what the user is to be told goes into notices.
    bool save(const QString& application, file_view view, QString& reason,
              QList<std::pair<QString, settings_notice>>& notices) const;
    // Tells of one thing about one file once a session.
    void tell_once(const QString& about, settings_notice notice) const;
    // Tells once that the file could not be read.
    void tell_unread(const QString& application, const QString& reason) const;

    QString folder_;
    // Values of this session that are not on disk, by application, in the
    // order they were set.
    QHash<QString, QList<pending_value>> unsaved_;
    std::function<void(const settings_notice&)> notice_;
    mutable QSet<QString> told_;
    // Applications whose file was there but could not be read this session.
    mutable QSet<QString> unread_;
    // Applications whose file was found not ours at a read this session.
    mutable QSet<QString> aside_tried_;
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
