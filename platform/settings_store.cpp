#include "platform/settings_store.h"

#include "platform/file_writes.h"
#include "platform/text_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <memory>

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

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The encoding of settings bytes that are not UTF-8, and their text. QSettings
// reads every INI file as UTF-8: a file that an editor saved in Latin-1 or
// UTF-16 must be turned into UTF-8 first, or its letters are lost.
struct foreign_text {
    QString encoding;  // empty: the bytes are UTF-8 (or there are none)
    QByteArray utf8;
};

foreign_text foreign_encoding(const QByteArray& bytes)
{
    auto utf16 = [&bytes](QStringConverter::Encoding encoding, const char* name) {
        QStringDecoder decode(encoding, QStringDecoder::Flag::Stateless);
        return foreign_text{QString::fromLatin1(name), QString(decode(bytes)).toUtf8()};
    };
    if (bytes.startsWith("\xFF\xFE"))
        return utf16(QStringConverter::Utf16LE, "UTF-16");
    if (bytes.startsWith("\xFE\xFF"))
        return utf16(QStringConverter::Utf16BE, "UTF-16");
    // UTF-16 without a byte-order mark: the first letter's other byte is 0.
    if (bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes.contains('\0')) {
        if (bytes[1] == '\0' && bytes[0] != '\0')
            return utf16(QStringConverter::Utf16LE, "UTF-16");
        if (bytes[0] == '\0' && bytes[1] != '\0')
            return utf16(QStringConverter::Utf16BE, "UTF-16");
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(bytes));
    if (!utf8.hasError())
        return {};
    return {QStringLiteral("Latin-1"), QString::fromLatin1(bytes).toUtf8()};
}

// A private folder for QSettings' copies: in the temporary folder, or in the
// settings folder itself when the temporary one takes nothing.
std::unique_ptr<QTemporaryDir> scratch_folder(const QString& settings_folder)
{
    auto scratch = std::make_unique<QTemporaryDir>();
    if (!scratch->isValid())
        scratch = std::make_unique<QTemporaryDir>(settings_folder + QStringLiteral("/.scratch-XXXXXX"));
    return scratch;
}

bool write_plain(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

ini_settings_store::file_view ini_settings_store::look(const QString& application) const
{
    file_view view;
    const QString file = file_of(application);
    QString what;
    switch (file_writes::what_is_at(file, &what)) {
    case file_writes::name_holds::nothing: return view;
    // A folder at the name may hold the user's own files: it is never moved,
    // and the settings then cannot be saved.
    case file_writes::name_holds::folder: view.folder = true; return view;
    // A link is not our settings file, wherever it points: it is never read
    // or written through.
    case file_writes::name_holds::not_ours: view.damage = shown(file) + QStringLiteral(": ") + what; return view;
    case file_writes::name_holds::own_file: break;
    }
    const text_files::read_result read = text_files::read_file(file, kSettingsFileCap);
    if (read.damaged()) {
        view.damage = read.problem;
        return view;
    }
    if (!read.ok()) {
        view.unreadable = read.problem;
        return view;
    }
    view.present = true;
    const foreign_text foreign = foreign_encoding(read.bytes);
    view.encoding = foreign.encoding;
    view.utf8 = foreign.encoding.isEmpty() ? read.bytes : foreign.utf8;
    return view;
}

void ini_settings_store::tell(settings_notice notice, bool& told)
{
    if (told)
        return;
    told = true;
    if (notice_)
        notice_(notice);
}

void ini_settings_store::tell_once(const QString& about, settings_notice notice)
{
    if (told_.contains(about))
        return;
    told_.insert(about);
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
    const file_view view = look(application);
    if (!view.present)
        return default_value;
    const QVariant value = values_of(application, view.utf8).value(group_key(section, key));
    return value.isValid() ? value.toString() : default_value;
}

const QHash<QString, QVariant>& ini_settings_store::values_of(const QString& application,
                                                             const QByteArray& utf8) const
{
    // Parsed from a copy under a name never used before: QSettings keeps
    // what it read of a path and may not notice a file that a save of the
    // same size replaced within the same millisecond.
    parsed_file& parsed = parsed_[application];
    if (parsed.valid && parsed.utf8 == utf8)
        return parsed.values;
    parsed = {};
    const auto scratch = scratch_folder(folder_);
    const QString copy = scratch->filePath(QStringLiteral("read.ini"));
    if (!scratch->isValid() || !write_plain(copy, utf8))
        return parsed.values;
    const QSettings store(copy, QSettings::IniFormat);
    for (const QString& key : store.allKeys())
        parsed.values.insert(key, store.value(key));
    parsed.utf8 = utf8;
    parsed.valid = true;
    return parsed.values;
}

std::optional<QByteArray> ini_settings_store::settings_bytes(const QByteArray& utf8,
                                                              const QHash<QString, QString>& pending,
                                                              QString& reason) const
{
    // QSettings writes its INI form into a scratch copy; the bytes are then
    // checked by reading a second copy back (QSettings does not tell of a
    // write that a full disk cut short) and written by file_writes.
    const auto scratch = scratch_folder(folder_);
    const QString work = scratch->filePath(QStringLiteral("settings.ini"));
    const QString check = scratch->filePath(QStringLiteral("check.ini"));
    if (!scratch->isValid() || !write_plain(work, utf8)) {
        reason = QStringLiteral("no room for a temporary copy");
        return std::nullopt;
    }
    QStringList expected;
    {
        QSettings store(work, QSettings::IniFormat);
        expected = store.allKeys();
        for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
            store.setValue(it.key(), it.value());
            if (!expected.contains(it.key()))
                expected.append(it.key());
        }
        store.sync();
        if (store.status() != QSettings::NoError) {
            reason = QStringLiteral("the settings could not be put in their form");
            return std::nullopt;
        }
    }
    const text_files::read_result written = text_files::read_file(work, kSettingsFileCap);
    if (!written.ok() || !write_plain(check, written.bytes)) {
        reason = QStringLiteral("no room for a temporary copy");
        return std::nullopt;
    }
    const QSettings back(check, QSettings::IniFormat);
    for (const QString& key : expected)
        if (!back.contains(key) || (pending.contains(key) && back.value(key).toString() != pending.value(key))) {
            reason = QStringLiteral("the temporary copy came out incomplete");
            return std::nullopt;
        }
    return written.bytes;
}

void ini_settings_store::set(const QString& application, const QString& section,
                             const QString& key, const QString& value)
{
    const QString file = file_of(application);
    QHash<QString, QString>& pending = unsaved_[application];
    const auto waiting = pending.constFind(group_key(section, key));
    if (waiting != pending.constEnd() && *waiting == value)
        return;

    QString reason;
    // What to tell, told once the lock is given back: a message box must not
    // hold another copy of the program waiting.
    QList<std::pair<QString, settings_notice>> notices;
    bool saved = false;
    if (!QDir().mkpath(folder_)) {
        reason = QStringLiteral("the folder %1 cannot be made").arg(shown(folder_));
    } else {
        // Read, change and write under the file's lock: another copy of the
        // program saving its settings at the same time is not undone.
        const file_writes::file_lock lock(file);
        if (!lock.locked()) {
            reason = lock.problem().description;
        } else {
            file_view view = look(application);
            if (pending.isEmpty() && view.present) {
                const QVariant now = values_of(application, view.utf8).value(group_key(section, key));
                if (now.isValid() && now.toString() == value) {
                    unsaved_.remove(application);
                    return;
                }
            }
            pending.insert(group_key(section, key), value);
            saved = save(file, view, pending, reason, notices);
        }
    }
    if (saved)
        unsaved_.remove(application);
    else
        pending.insert(group_key(section, key), value);
    for (const auto& [about, notice] : notices)
        tell_once(about, notice);
    if (saved)
        return;
    const QString where = shown(file);
    tell({QStringLiteral("Your settings could not be saved to \"%1\" (%2). They are kept until the program ends.")
              .arg(where, reason),
          step_error::of(error_code::file_not_written, where + QStringLiteral(": ") + reason)},
         told_unsaved_);
}

bool ini_settings_store::save(const QString& file, file_view view, const QHash<QString, QString>& pending,
                              QString& reason, QList<std::pair<QString, settings_notice>>& notices) const
{
    if (view.damage) {
        const text_files::set_aside aside = text_files::keep_damaged_file(file, *view.damage);
        if (!aside.kept) {
            reason = QStringLiteral("%1 cannot be replaced").arg(shown(file));
            return false;
        }
        notices.append({QStringLiteral("aside:") + file,
                        {aside.notice, step_error::of(error_code::bad_file_format, aside.log_detail)}});
        view = {};
    }
    if (view.folder) {
        reason = QStringLiteral("a folder is in the way of %1").arg(shown(file));
        return false;
    }
    if (!view.unreadable.isEmpty()) {
        reason = view.unreadable;
        return false;
    }
    const std::optional<QByteArray> bytes = settings_bytes(view.utf8, pending, reason);
    if (!bytes)
        return false;
    if (!view.encoding.isEmpty()) {
        // The file in its own encoding is kept byte for byte before the
        // UTF-8 one takes its name.
        const std::optional<QString> kept = text_files::keep_aside(file, QStringLiteral(".original"));
        if (!kept) {
            reason = QStringLiteral("%1 could not be kept aside").arg(shown(file));
            return false;
        }
        const QString message =
            QStringLiteral("The settings file \"%1\" was not in UTF-8; it was read as %2. Your settings are saved "
                           "in UTF-8 from now on, and the file as it was is kept as \"%3\".")
                .arg(shown(file), view.encoding, shown(*kept));
        notices.append({QStringLiteral("encoding:") + file,
                        {message, step_error::of(error_code::bad_file_format,
                                                 shown(file) + QStringLiteral(": read as ") + view.encoding
                                                     + QStringLiteral("; kept as ") + shown(*kept))}});
    }
    const file_writes::outcome written = file_writes::write_whole(file, *bytes);
    if (!written.ok()) {
        reason = written.error->description;
        return false;
    }
    return true;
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
