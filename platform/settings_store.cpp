#include "platform/settings_store.h"

#include "platform/file_writes.h"
#include "platform/text_files.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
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

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The text of a settings file and the encoding it was read in. The files
// are written in UTF-8; one that an editor saved in Latin-1 or UTF-16 is
// read in that.
struct settings_text {
    QString encoding;  // empty: plain UTF-8 (or no bytes at all)
    QString text;
};

bool valid_utf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(bytes));
    return !utf8.hasError();
}

bool plain_ascii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Bytes that are not UTF-8 as a whole, line by line: a line in UTF-8 as
// UTF-8, any other in Latin-1, so that one line an editor saved in Latin-1
// changes no letter of the others. utf8_letters: some line beyond ASCII was
// UTF-8.
QString text_by_lines(QByteArrayView bytes, bool& utf8_letters)
{
    QString text;
    text.reserve(bytes.size());
    qsizetype start = 0;
    while (start <= bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const QByteArrayView line = bytes.sliced(start, end - start);
        if (valid_utf8(line)) {
            utf8_letters = utf8_letters || !plain_ascii(line);
            text += QString::fromUtf8(line);
        } else {
            text += QString::fromLatin1(line);
        }
        if (end == bytes.size())
            break;
        text += QLatin1Char(bytes[end]);
        start = end + 1;
    }
    return text;
}

// Bytes without a byte-order mark that show UTF-16 all through: they decode
// without a fault, hold no NUL letter, and every line of the text is one the
// settings reader takes; and read byte by byte (in UTF-8, else Latin-1) no
// line of them is a header or a "key=value" the reader takes. Each line of
// UTF-16 settings read byte by byte holds the NUL of its ASCII letters, so
// it is junk; where some line reads as settings that way, a NUL in the first
// line is junk in a UTF-8 file, not a sign of UTF-16.
bool utf16_throughout(const QByteArray& bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decode(encoding, QStringDecoder::Flag::Stateless);
    const QString text = decode(bytes);
    if (decode.hasError() || text.contains(QChar(u'\0')) || !settings_ini::document::parse(text).whole())
        return false;
    bool utf8_letters = false;
    return !settings_ini::document::parse(text_by_lines(bytes, utf8_letters)).holds_settings();
}

settings_text decoded(const QByteArray& bytes)
{
    // Windows editors start UTF-8 with a byte-order mark.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        const QByteArrayView rest = QByteArrayView(bytes).sliced(3);
        if (valid_utf8(rest))
            return {QStringLiteral("UTF-8 with a byte-order mark"), QString::fromUtf8(rest)};
        bool utf8_letters = false;
        return {QStringLiteral("UTF-8 with a byte-order mark, some lines in Latin-1"),
                text_by_lines(rest, utf8_letters)};
    }
    auto utf16 = [&bytes](QStringConverter::Encoding encoding) {
        QStringDecoder decode(encoding, QStringDecoder::Flag::Stateless);
        return settings_text{QStringLiteral("UTF-16"), decode(bytes)};
    };
    if (bytes.startsWith("\xFF\xFE"))
        return utf16(QStringConverter::Utf16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return utf16(QStringConverter::Utf16BE);
    // UTF-16 without a byte-order mark: the first letter's other byte is 0,
    // and the bytes show UTF-16 throughout.
    if (bytes.size() >= 2 && bytes.size() % 2 == 0) {
        if (bytes[1] == '\0' && bytes[0] != '\0' && utf16_throughout(bytes, QStringConverter::Utf16LE))
            return utf16(QStringConverter::Utf16LE);
        if (bytes[0] == '\0' && bytes[1] != '\0' && utf16_throughout(bytes, QStringConverter::Utf16BE))
            return utf16(QStringConverter::Utf16BE);
    }
    if (valid_utf8(bytes))
        return {{}, QString::fromUtf8(bytes)};
    bool utf8_letters = false;
    QString text = text_by_lines(bytes, utf8_letters);
    return {utf8_letters ? QStringLiteral("UTF-8 with some lines in Latin-1") : QStringLiteral("Latin-1"),
            std::move(text)};
}

// "line 4", "lines 3, 7 and 9", the first few of many.
QString line_numbers(const QList<int>& lines)
{
    constexpr qsizetype kShown = 10;
    QStringList numbers;
    for (qsizetype i = 0; i < qMin(lines.size(), kShown); ++i)
        numbers << QString::number(lines[i]);
    if (lines.size() == 1)
        return QStringLiteral("line ") + numbers.front();
    if (lines.size() > kShown)
        return QStringLiteral("lines %1 and %2 more").arg(numbers.join(QStringLiteral(", "))).arg(lines.size() - kShown);
    const QString last = numbers.takeLast();
    return QStringLiteral("lines %1 and %2").arg(numbers.join(QStringLiteral(", ")), last);
}

// Earlier versions of the program made their copies of the settings in
// private ".scratch-XXXXXX" folders in the settings folder, locked (flock)
// while in use. A killed copy left its folder behind.
constexpr auto kScratchPrefix = QLatin1StringView(".scratch-");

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
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // An earlier version still running holds the lock of its folder.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            QDir(path).removeRecursively();
        ::close(fd);
    }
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
    if (read.status == text_files::read_status::absent)
        return view;
    if (!read.ok()) {
        view.unreadable = read.problem;
        return view;
    }
    view.present = true;
    view.bytes = read.bytes;
    return view;
}

const ini_settings_store::parsed_file& ini_settings_store::parsed(const QString& application,
                                                                  const QByteArray& bytes) const
{
    parsed_file& file = parsed_[application];
    if (!file.valid || file.bytes != bytes) {
        settings_text text = decoded(bytes);
        file.valid = true;
        file.bytes = bytes;
        file.encoding = std::move(text.encoding);
        file.document = settings_ini::document::parse(text.text);
    }
    return file;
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

const QString* ini_settings_store::waiting(const QString& application, const QString& section,
                                           const QString& key) const
{
    const auto kept = unsaved_.constFind(application);
    if (kept == unsaved_.constEnd())
        return nullptr;
    for (const pending_value& value : *kept)
        if (value.section == section && value.key == key)
            return &value.value;
    return nullptr;
}

QString ini_settings_store::stored(const QString& application, const file_view& view, const QString& section,
                                   const QString& key, const QString& default_value) const
{
    if (!view.unreadable.isEmpty()) {
        tell_unread(application, view.unreadable);
        return default_value;
    }
    if (!view.present)
        return default_value;
    return parsed(application, view.bytes).document.value(section, key).value_or(default_value);
}

void ini_settings_store::clear_damage(const QString& application) const
{
    const QString file = file_of(application);
    std::optional<text_files::set_aside> aside;
    QString late;
    {
        // Under the lock, so that a file another copy is saving at this
        // moment is never taken for the thing that was there.
        const file_writes::file_lock lock(file);
        if (!lock.locked())
            late = lock.problem().description;
        else if (const std::optional<QString> damage = look(application).damage)
            aside = text_files::keep_damaged_file(file, *damage);
    }
    // Told once the lock is given back: a message box must not hold another
    // copy of the program waiting.
    const auto unread = [&file](const QString& problem) {
        return QStringLiteral("Your settings file \"%1\" could not be read (%2). The program goes on with the "
                              "default settings.")
            .arg(shown(file), problem);
    };
    if (aside) {
        tell_once(QStringLiteral("aside:") + file,
                  {aside->kept ? aside->notice : unread(aside->log_detail),
                   step_error::of(error_code::bad_file_format, aside->log_detail)});
        return;
    }
    const std::optional<QString> damage = look(application).damage;
    if (late.isEmpty() || !damage)
        return;
    // The first save keeps it aside when it can.
    tell_once(QStringLiteral("aside:") + file,
              {unread(*damage), step_error::of(error_code::bad_file_format, *damage + QStringLiteral("; ") + late)});
}

QString ini_settings_store::get(const QString& application, const QString& section,
                                const QString& key, const QString& default_value) const
{
    if (const QString* value = waiting(application, section, key))
        return *value;
    file_view view = look(application);
    // Once a session: a thing that could not be moved is not tried for at
    // every read (the first save tries again).
    if (view.damage && !aside_tried_.contains(application)) {
        aside_tried_.insert(application);
        clear_damage(application);
        view = look(application);
    }
    return stored(application, view, section, key, default_value);
}

void ini_settings_store::set(const QString& application, const QString& section,
                             const QString& key, const QString& value)
{
    if (const QString* now = waiting(application, section, key); now && *now == value)
        return;
    change_value(application, section, key, value, [&value](const QString&) { return value; });
}

void ini_settings_store::update(const QString& application, const QString& section, const QString& key,
                                const QString& default_value, const std::function<QString(const QString&)>& change)
{
    change_value(application, section, key, default_value, change);
}

void ini_settings_store::change_value(const QString& application, const QString& section, const QString& key,
                                      const QString& default_value,
                                      const std::function<QString(const QString&)>& change)
{
    const QString file = file_of(application);
    const auto keep = [&](const QString& value) {
        QList<pending_value>& pending = unsaved_[application];
        for (pending_value& p : pending)
            if (p.section == section && p.key == key) {
                p.value = value;
                return;
            }
        pending.append({section, key, value});
    };
    // The value before the change, where the file cannot be read under the
    // lock: what this session knows of it.
    const auto known = [&]() {
        if (const QString* value = waiting(application, section, key))
            return *value;
        return stored(application, look(application), section, key, default_value);
    };
    if (unread_.contains(application)) {
        // The defaults stood in for values that could not be read: nothing
        // is saved over the file this session (told when it was read).
        keep(change(known()));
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
            reason = lock.failure_reason();
        } else {
            const file_view view = look(application);
            if (!view.unreadable.isEmpty()) {
                reason = view.unreadable;
                unread_.insert(application);
                notices.append({QStringLiteral("unread"), {}});
            } else {
                const std::optional<QString> stored_value =
                    view.present ? parsed(application, view.bytes).document.value(section, key) : std::nullopt;
                const QString* pending = waiting(application, section, key);
                value = change(pending ? *pending : stored_value.value_or(default_value));
                if (!unsaved_.contains(application) && stored_value == value)
                    return;
                keep(*value);
                saved = save(application, view, reason, notices);
            }
        }
    }
    if (!value) {
        value = change(known());
        keep(*value);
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

bool ini_settings_store::save(const QString& application, file_view view, QString& reason,
                              QList<std::pair<QString, settings_notice>>& notices) const
{
    const QString file = file_of(application);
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
    const parsed_file* before = view.present ? &parsed(application, view.bytes) : nullptr;
    settings_ini::document document = before ? before->document : settings_ini::document();
    for (const pending_value& value : unsaved_.value(application))
        document.set(value.section, value.key, value.value);
    const QByteArray bytes = document.bytes();
    // The new file must read back as it was made: every line and every value.
    const settings_ini::document back = settings_ini::document::parse(QString::fromUtf8(bytes));
    if (!back.whole() || back.values() != document.values()) {
        reason = QStringLiteral("the settings could not be put in their form");
        return false;
    }

    // The file as it was is kept whole before a file without its unreadable
    // lines, or in UTF-8, takes its name; it stays at its name until then.
    const bool damaged = before && !before->document.whole();
    const bool foreign = before && !before->encoding.isEmpty();
    std::optional<file_writes::kept_copy> kept;
    if (damaged || foreign) {
        QString problem;
        kept = file_writes::keep_copy(file, view.bytes, damaged ? QStringLiteral(".damaged") : QStringLiteral(".original"),
                                      &problem);
        if (!kept) {
            reason = QStringLiteral("%1 could not be kept aside (%2)").arg(shown(file), problem);
            return false;
        }
    }
    const file_writes::outcome written = file_writes::write_whole(file, bytes);
    if (!written.ok()) {
        reason = file_writes::failure_reason(*written.error, file);
        if (kept && kept->made)
            ::unlink(QFile::encodeName(kept->name).constData());
        return false;
    }
    if (damaged) {
        const QString lines = line_numbers(before->document.skipped_lines());
        const bool one = before->document.skipped_lines().size() == 1;
        const QString message =
            (one ? QStringLiteral("A line of your settings file \"%1\" could not be read (%2) and was left out. ")
                 : QStringLiteral("Some lines of your settings file \"%1\" could not be read (%2) and were left out. "))
                .arg(shown(file), lines)
            + QStringLiteral("The file as it was is kept as \"%1\"; your settings are saved without %2 from now on.")
                  .arg(shown(kept->name), one ? QStringLiteral("that line") : QStringLiteral("those lines"));
        QString log = shown(file) + QStringLiteral(": ") + lines + QStringLiteral(" could not be read");
        if (foreign)
            log += QStringLiteral(" (read as ") + before->encoding + QLatin1Char(')');
        log += QStringLiteral("; kept as ") + shown(kept->name);
        notices.append({QStringLiteral("damaged:") + file, {message, step_error::of(error_code::bad_file_format, log)}});
    } else if (foreign) {
        const QString message =
            QStringLiteral("The settings file \"%1\" was read as %2. Your settings are saved in plain UTF-8 from "
                           "now on, and the file as it was is kept as \"%3\".")
                .arg(shown(file), before->encoding, shown(kept->name));
        notices.append({QStringLiteral("encoding:") + file,
                        {message, step_error::of(error_code::bad_file_format,
                                                 shown(file) + QStringLiteral(": read as ") + before->encoding
                                                     + QStringLiteral("; kept as ") + shown(kept->name))}});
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
