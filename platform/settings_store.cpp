#include "platform/settings_store.h"

#include "platform/file_writes.h"
#include "platform/text_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamsel {

ini_settings_store::ini_settings_store()
    : ini_settings_store(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         + QStringLiteral("/tamsel"))
{
}

namespace {
void remove_stale_scratch(const QString& settings_folder);
}

ini_settings_store::ini_settings_store(QString folder) : folder_(std::move(folder))
{
    remove_stale_scratch(folder_);
}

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

bool valid_utf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(bytes));
    return !utf8.hasError();
}

foreign_text foreign_encoding(const QByteArray& bytes)
{
    // Windows editors start UTF-8 with a byte-order mark, which QSettings
    // takes for part of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF") && valid_utf8(QByteArrayView(bytes).sliced(3)))
        return {QStringLiteral("UTF-8 with a byte-order mark"), bytes.sliced(3)};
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
    if (valid_utf8(bytes))
        return {};
    return {QStringLiteral("Latin-1"), QString::fromLatin1(bytes).toUtf8()};
}

constexpr auto kScratchPrefix = QLatin1StringView(".scratch-");

int open_folder(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A private folder for QSettings' copies, in the settings folder: a copy of
// the settings never lies outside it, and a full temporary folder does not
// matter. The folder is locked (flock) while it lives, so remove_stale_scratch
// takes only what a killed copy of the program left behind.
class scratch_folder {
public:
    explicit scratch_folder(const QString& settings_folder)
    {
        for (int attempt = 0; attempt < 3 && fd_ < 0; ++attempt) {
            dir_.emplace(settings_folder + QLatin1Char('/') + kScratchPrefix + QStringLiteral("XXXXXX"));
            if (!dir_->isValid())
                break;
            const int fd = open_folder(dir_->path());
            struct stat st;
            if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
                fd_ = fd;
                return;
            }
            // Another copy's clean-up took it before it was locked.
            if (fd >= 0)
                ::close(fd);
        }
        dir_.reset();
    }
    ~scratch_folder()
    {
        dir_.reset();  // removed while still locked
        if (fd_ >= 0)
            ::close(fd_);
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    bool valid() const { return fd_ >= 0; }
    QString file(const QString& name) const { return dir_->filePath(name); }

private:
    std::optional<QTemporaryDir> dir_;
    int fd_ = -1;
};

// The values of INI text read through a copy in memory, where the settings
// folder takes no scratch copy (a full disk): QSettings reads a file by its
// name, and a memory file has one under /proc. false: none could be made.
bool read_in_memory(const QByteArray& utf8, QHash<QString, QVariant>& values)
{
    const int fd = ::memfd_create("tamsel-settings", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < utf8.size()) {
        const ssize_t wrote = ::write(fd, utf8.constData() + done, static_cast<size_t>(utf8.size() - done));
        if (wrote <= 0 && errno != EINTR)
            break;
        done += qMax<ssize_t>(wrote, 0);
    }
    if (done == utf8.size()) {
        const QSettings store(QStringLiteral("/proc/self/fd/%1").arg(fd), QSettings::IniFormat);
        for (const QString& key : store.allKeys())
            values.insert(key, store.value(key));
    }
    ::close(fd);
    return done == utf8.size();
}

void remove_stale_scratch(const QString& settings_folder)
{
    const QDir folder(settings_folder);
    const QStringList names = folder.entryList({kScratchPrefix + QLatin1Char('*')},
                                               QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        // Only a name QTemporaryDir gives: the prefix and six letters or digits.
        const QStringView tag = QStringView(name).sliced(kScratchPrefix.size());
        const auto plain = [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; };
        if (tag.size() != 6 || !std::all_of(tag.begin(), tag.end(), plain))
            continue;
        const QString path = folder.filePath(name);
        const int fd = open_folder(path);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            QDir(path).removeRecursively();
        ::close(fd);
    }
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
    const text_files::read_result read = text_files::read_own_file(file, kSettingsFileCap);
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

void ini_settings_store::tell_once(const QString& about, settings_notice notice) const
{
    if (told_.contains(about))
        return;
    told_.insert(about);
    if (notice_)
        notice_(notice);
}

void ini_settings_store::tell_unread(const QString& application, const QString& reason) const
{
    unread_.insert(application);
    const QString where = shown(file_of(application));
    tell_once(QStringLiteral("unread:") + where,
              {QStringLiteral("Your settings in \"%1\" could not be read (%2). The program goes on with the default "
                              "settings and leaves the file as it is; changes are kept until the program ends.")
                   .arg(where, reason),
               step_error::of(error_code::file_not_found, where + QStringLiteral(": ") + reason)});
}

QString ini_settings_store::get(const QString& application, const QString& section,
                                const QString& key, const QString& default_value) const
{
    const QString name = group_key(section, key);
    const auto kept = unsaved_.constFind(application);
    if (kept != unsaved_.constEnd()) {
        const auto value = kept->constFind(name);
        if (value != kept->constEnd())
            return *value;
    }
    const file_view view = look(application);
    if (!view.unreadable.isEmpty()) {
        tell_unread(application, view.unreadable);
        return default_value;
    }
    if (!view.present)
        return default_value;
    QString reason;
    const QHash<QString, QVariant>* values = values_of(application, view.utf8, &reason);
    if (!values) {
        tell_unread(application, reason);
        return default_value;
    }
    const QVariant value = values->value(name);
    return value.isValid() ? value.toString() : default_value;
}

const QHash<QString, QVariant>* ini_settings_store::values_of(const QString& application, const QByteArray& utf8,
                                                              QString* reason) const
{
    // Parsed from a copy under a name never used before: QSettings keeps
    // what it read of a path and may not notice a file that a save of the
    // same size replaced within the same millisecond.
    parsed_file& parsed = parsed_[application];
    if (parsed.valid && parsed.utf8 == utf8)
        return &parsed.values;
    parsed = {};
    const scratch_folder scratch(folder_);
    if (scratch.valid() && write_plain(scratch.file(QStringLiteral("read.ini")), utf8)) {
        const QSettings store(scratch.file(QStringLiteral("read.ini")), QSettings::IniFormat);
        for (const QString& key : store.allKeys())
            parsed.values.insert(key, store.value(key));
    } else if (!read_in_memory(utf8, parsed.values)) {
        parsed = {};
        if (reason)
            *reason = QStringLiteral("no room for a copy to read in %1").arg(shown(folder_));
        return nullptr;
    }
    parsed.utf8 = utf8;
    parsed.valid = true;
    return &parsed.values;
}

std::optional<QByteArray> ini_settings_store::settings_bytes(const QByteArray& utf8,
                                                              const QHash<QString, QString>& pending,
                                                              QString& reason) const
{
    // QSettings writes its INI form into a scratch copy; the bytes are then
    // checked by reading a second copy back (QSettings does not tell of a
    // write that a full disk cut short) and written by file_writes.
    const scratch_folder scratch(folder_);
    const QString work = scratch.valid() ? scratch.file(QStringLiteral("settings.ini")) : QString();
    const QString check = scratch.valid() ? scratch.file(QStringLiteral("check.ini")) : QString();
    if (!scratch.valid() || !write_plain(work, utf8)) {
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
    const auto kept = unsaved_.constFind(application);
    if (kept != unsaved_.constEnd()) {
        const auto waiting = kept->constFind(group_key(section, key));
        if (waiting != kept->constEnd() && *waiting == value)
            return;
    }
    change_value(application, group_key(section, key), value, [&value](const QString&) { return value; });
}

void ini_settings_store::update(const QString& application, const QString& section, const QString& key,
                                const QString& default_value, const std::function<QString(const QString&)>& change)
{
    change_value(application, group_key(section, key), default_value, change);
}

void ini_settings_store::change_value(const QString& application, const QString& key, const QString& default_value,
                                      const std::function<QString(const QString&)>& change)
{
    const QString file = file_of(application);
    QHash<QString, QString>& pending = unsaved_[application];
    // The value before the change, where the file cannot be read under the
    // lock: what this session knows of it.
    const auto known = [&]() {
        const auto waiting = pending.constFind(key);
        if (waiting != pending.constEnd())
            return *waiting;
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        return get(application, key.left(slash), key.mid(slash + 1), default_value);
    };
    if (unread_.contains(application)) {
        // The defaults stood in for values that could not be read: nothing
        // is saved over the file this session (told when it was read).
        pending.insert(key, change(known()));
        return;
    }

    QString reason;
    // What to tell, told once the lock is given back: a message box must not
    // hold another copy of the program waiting.
    QList<std::pair<QString, settings_notice>> notices;
    std::optional<QString> value;
    bool saved = false;
    // A failed save is told once for each file, or once for all of them
    // when their folder cannot be made.
    QString unsaved = QStringLiteral("unsaved:") + file;
    if (!QDir().mkpath(folder_)) {
        reason = QStringLiteral("the folder %1 cannot be made").arg(shown(folder_));
        unsaved = QStringLiteral("unsaved:") + folder_;
    } else {
        // Read, change and write under the file's lock: another copy of the
        // program saving its settings at the same time is not undone.
        const file_writes::file_lock lock(file);
        if (!lock.locked()) {
            reason = lock.problem().description;
        } else {
            file_view view = look(application);
            const QHash<QString, QVariant>* values =
                view.present ? values_of(application, view.utf8, &reason) : nullptr;
            if (view.present && !values) {
                unread_.insert(application);
                notices.append({QStringLiteral("unread"), {}});
            } else {
                const QVariant stored = values ? values->value(key) : QVariant();
                const auto waiting = pending.constFind(key);
                value = change(waiting != pending.constEnd() ? *waiting
                               : stored.isValid()            ? stored.toString()
                                                             : default_value);
                if (pending.isEmpty() && stored.isValid() && stored.toString() == *value) {
                    unsaved_.remove(application);
                    return;
                }
                pending.insert(key, *value);
                saved = save(file, view, pending, reason, notices);
            }
        }
    }
    if (!value) {
        value = change(known());
        pending.insert(key, *value);
    }
    if (saved)
        unsaved_.remove(application);
    for (const auto& [about, notice] : notices) {
        if (about == u"unread")
            tell_unread(application, reason);
        else
            tell_once(about, notice);
    }
    if (saved || unread_.contains(application))
        return;
    const QString where = shown(file);
    tell_once(unsaved,
              {QStringLiteral("Your settings could not be saved to \"%1\" (%2). They are kept until the program ends.")
                   .arg(where, reason),
               step_error::of(error_code::file_not_written, where + QStringLiteral(": ") + reason)});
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
    // The file in its own encoding is kept byte for byte before the UTF-8
    // one takes its name, and stays at its name until that is in place: a
    // second name for it, or where the file system has none, the file moved
    // aside and back when the save fails.
    std::optional<QString> kept;
    bool moved = false;
    if (!view.encoding.isEmpty()) {
        kept = text_files::keep_copy(file, QStringLiteral(".original"));
        if (!kept) {
            kept = text_files::keep_aside(file, QStringLiteral(".original"));
            moved = kept.has_value();
        }
        if (!kept) {
            reason = QStringLiteral("%1 could not be kept aside").arg(shown(file));
            return false;
        }
    }
    const file_writes::outcome written = file_writes::write_whole(file, *bytes);
    if (!written.ok()) {
        reason = written.error->description;
        if (kept) {
            if (moved)
                text_files::rename_no_replace(*kept, file);
            else
                ::unlink(QFile::encodeName(*kept).constData());
        }
        return false;
    }
    if (kept) {
        const QString message =
            QStringLiteral("The settings file \"%1\" was read as %2. Your settings are saved in plain UTF-8 from "
                           "now on, and the file as it was is kept as \"%3\".")
                .arg(shown(file), view.encoding, shown(*kept));
        notices.append({QStringLiteral("encoding:") + file,
                        {message, step_error::of(error_code::bad_file_format,
                                                 shown(file) + QStringLiteral(": read as ") + view.encoding
                                                     + QStringLiteral("; kept as ") + shown(*kept))}});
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

void count_setting(settings_store& store, setting_key key, const QString& test_id)
{
    const setting_spec& row = setting_info(key);
    const QString section = row.section.isEmpty() ? test_id : row.section.toString();
    store.update(row.application.toString(), section, row.name.toString(), row.default_value.toString(),
                 [](const QString& now) { return QString::number(setting_number(now) + 1); });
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
