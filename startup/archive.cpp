#include "startup/archive.h"

#include "platform/file_writes.h"
#include "platform/text_files.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace tamsel::Module1 {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kLineWidth = 80;
constexpr qint64 kChunk = 64 * 1024;

struct archive_deleter {
    void operator()(struct archive* a) const
    {
        if (a)
            archive_read_free(a);
    }
};
struct archive_write_deleter {
    void operator()(struct archive* a) const
    {
        if (a)
            archive_write_free(a);
    }
};
struct entry_deleter {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using read_handle = std::unique_ptr<struct archive, archive_deleter>;
using write_handle = std::unique_ptr<struct archive, archive_write_deleter>;
using entry_handle = std::unique_ptr<archive_entry, entry_deleter>;

void put(QString& line, int column, const QString& text)
{
    line.replace(column - 1, text.size(), text);
}

QString listing_header()
{
    QString line(kLineWidth, u' ');
    put(line, 1, QStringLiteral("Filename:"));
    put(line, 53, QStringLiteral("Size"));
    put(line, 62, QStringLiteral("Date"));
    put(line, 71, QStringLiteral("Time"));
    return line;
}

la_ssize_t write_to_save_file(struct archive*, void* client, const void* buffer, size_t length)
{
    auto* out = static_cast<file_writes::whole_file*>(client);
    return out->write(QByteArrayView(static_cast<const char*>(buffer), static_cast<qsizetype>(length)))
               ? static_cast<la_ssize_t>(length)
               : -1;
}

struct pack_item {
    QString path;   // on disk
    QString entry;  // in the archive
    bool folder = false;
};

// The entry's parts below the target folder; empty when the name is absolute
// or climbs out of the folder (such entries are never unpacked).
QStringList safe_parts(QString name)
{
    name.replace(u'\\', u'/');
    if (name.startsWith(u'/') || (name.size() >= 2 && name.at(1) == u':'))
        return {};
    QStringList parts;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..")
            return {};
        if (part != u".")
            parts.append(part);
    }
    return parts;
}

// Whether one of the first `folders` parts below the target is a symbolic
// link: an entry below it would land wherever the link points, outside the
// target. Such entries are refused as ".." is.
bool through_link(const QDir& target, const QStringList& parts, qsizetype folders)
{
    QString path = target.path();
    for (qsizetype i = 0; i < folders && i < parts.size(); ++i) {
        path += u'/' + parts[i];
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return false;  // not there yet: the unpack makes a real folder
        if (S_ISLNK(st.st_mode))
            return true;
    }
    return false;
}

}  // namespace

int zip_cb_print(const QString& /*text*/, int /*length*/)
{
    return 0;
}

int zip_cb_accept(int /*a*/, int /*b*/, int /*c*/, int /*d*/)
{
    return 1;
}

QByteArray zip_cb_password(const QByteArray& block)
{
    return block;
}

int zip_cb_replace(const QString& file_name, const yes_no_cancel_question& ask)
{
    QString name = file_name;
    const qsizetype nul = name.indexOf(QChar(0));
    if (nul >= 0)
        name.truncate(nul);
    name.truncate(256);
    if (!ask)
        return kReplaceNo;
    switch (ask(QStringLiteral("Datei '") + name + QStringLiteral("' \u00fcberschreiben?"),
                QStringLiteral("Frage"))) {
    case yes_no_cancel::yes: return kReplaceYes;
    case yes_no_cancel::cancel: return kReplaceCancel;
    case yes_no_cancel::no: break;
    }
    return kReplaceNo;
}

void zip_cb_message(archive_listing& listing, std::uint64_t size, std::uint64_t /*compressed_size*/,
                    int /*ratio*/, int month, int day, int year, int hour, int minute, int /*flag*/,
                    const QString& name)
{
    if (listing.count == 0) {
        if (!listing.text.isEmpty())
            listing.text += kCrLf;
        listing.text += listing_header();
    }
    QString line(kLineWidth, u' ');
    put(line, 1, name.left(50));
    const QString size_text = QString::number(size);
    put(line, 58 - static_cast<int>(size_text.size()), size_text);
    put(line, 60, QStringLiteral("%1/").arg(day, 2, 10, QChar(u' ')));
    put(line, 63, QStringLiteral("%1/").arg(month, 2, 10, QChar(u'0')));
    put(line, 66, QStringLiteral("%1").arg(qAbs(year) % 100, 2, 10, QChar(u'0')));
    put(line, 70, QStringLiteral("%1:").arg(hour, 2, 10, QChar(u' ')));
    put(line, 73, QStringLiteral("%1").arg(minute, 2, 10, QChar(u'0')));
    listing.text += kCrLf + line;
    ++listing.count;
}

std::int32_t zip_files(int16 count, const QString& archive_name, const QStringList& names,
                       int16 verbose, int16 quiet, int16 junk_folders, int16 recurse,
                       const QString& root_folder)
{
    const qsizetype wanted = std::min<qsizetype>(count, names.size());
    if (wanted <= 0)
        return archive_result::nothing_to_do;
    const QDir root(root_folder.isEmpty() ? QDir::currentPath() : root_folder);

    std::vector<pack_item> items;
    auto entry_name = [&](const QString& path) {
        return junk_folders ? QFileInfo(path).fileName() : root.relativeFilePath(path);
    };
    for (qsizetype i = 0; i < wanted; ++i) {
        const QString path = QDir::cleanPath(root.absoluteFilePath(names.at(i)));
        const QString relative = root.relativeFilePath(path);
        if (names.at(i).isEmpty() || relative == u".." || relative.startsWith(QStringLiteral("../"))
            || QDir::isAbsolutePath(relative))
            return archive_result::bad_parameter;
        const QFileInfo info(path);
        if (!info.exists())
            return archive_result::cannot_read;
        if (!info.isDir()) {
            items.push_back({path, entry_name(path), false});
            continue;
        }
        if (!junk_folders)
            items.push_back({path, relative + u'/', true});
        if (!recurse)
            continue;
        QStringList inside;
        QDirIterator it(path, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden
                                  | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            inside.append(it.next());
        inside.sort();
        for (const QString& sub : inside) {
            const bool folder = QFileInfo(sub).isDir();
            if (folder && junk_folders)
                continue;
            items.push_back({sub, folder ? root.relativeFilePath(sub) + u'/' : entry_name(sub), folder});
        }
    }

    file_writes::whole_file out(archive_name);
    if (!out.open())
        return archive_result::cannot_write;
    write_handle writer(archive_write_new());
    if (!writer || archive_write_set_format_zip(writer.get()) != ARCHIVE_OK
        || archive_write_set_bytes_per_block(writer.get(), 0) != ARCHIVE_OK
        || archive_write_open(writer.get(), &out, nullptr, write_to_save_file, nullptr) != ARCHIVE_OK) {
        out.cancel();
        return archive_result::cannot_write;
    }

    std::int32_t result = archive_result::ok;
    for (const pack_item& item : items) {
        if (verbose && !quiet)
            zip_cb_print(QStringLiteral("  adding: ") + item.entry, static_cast<int>(item.entry.size()));
        const QFileInfo info(item.path);
        entry_handle entry(archive_entry_new());
        archive_entry_set_pathname_utf8(entry.get(), item.entry.toUtf8().constData());
        archive_entry_set_mtime(entry.get(), info.lastModified().toSecsSinceEpoch(), 0);
        if (item.folder) {
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
            archive_entry_set_size(entry.get(), 0);
            if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK) {
                result = archive_result::cannot_write;
                break;
            }
            continue;
        }
        QFile in(item.path);
        if (!in.open(QIODevice::ReadOnly)) {
            result = archive_result::cannot_read;
            break;
        }
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), in.size());
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK) {
            result = archive_result::cannot_write;
            break;
        }
        qint64 total = 0;
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(kChunk);
            if (chunk.isEmpty())
                break;
            if (archive_write_data(writer.get(), chunk.constData(), static_cast<size_t>(chunk.size()))
                != static_cast<la_ssize_t>(chunk.size())) {
                result = archive_result::cannot_write;
                break;
            }
            total += chunk.size();
        }
        if (result == archive_result::ok && total != in.size())
            result = archive_result::cannot_read;  // the file changed while it was packed
        if (result != archive_result::ok)
            break;
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK && result == archive_result::ok)
        result = archive_result::cannot_write;
    writer.reset();
    if (result != archive_result::ok) {
        out.cancel();
        return result;
    }
    return out.commit() ? archive_result::ok : archive_result::cannot_write;
}

QString unzip_error_title(std::int32_t result)
{
    // The number with the blank that a positive number text starts with.
    return QStringLiteral(".dat file error #") + (result >= 0 ? QStringLiteral(" ") : QString())
           + QString::number(result);
}

QString unzip_error_text(const QString& archive_name, const QString& data_file_name)
{
    return QStringLiteral("Error, Unable to find file: ") + archive_name + QStringLiteral(" in ")
           + data_file_name + QStringLiteral(".dat file");
}

namespace {

// What one unpack changed in the target, so that a failed unpack can be
// taken back: the files it made, the files it replaced (kept under a
// temporary name until the unpack is done) and the folders it made.
class unpack_journal {
public:
    // Makes the folder and those above it that are missing; remembers them.
    bool make_folder(const QString& folder)
    {
        QStringList missing;
        for (QString f = QDir::cleanPath(folder); !QFileInfo::exists(f); f = QFileInfo(f).path()) {
            missing.prepend(f);
            if (QFileInfo(f).path() == f)
                break;
        }
        if (!QDir().mkpath(folder))
            return false;
        folders_ += missing;
        return true;
    }
    // Before an existing file is replaced: keeps it aside for taking back. A
    // file that this unpack wrote itself (two entries of one name) is not
    // the user's: it is simply replaced, and taken back as one of ours.
    bool keep_old(const QString& destination)
    {
        if (files_.contains(destination))
            return true;
        const std::optional<QString> old = text_files::keep_aside(destination, QStringLiteral(".unpack-old"));
        if (!old)
            return false;
        replaced_.append({destination, *old});
        return true;
    }
    void wrote(const QString& destination)
    {
        if (!files_.contains(destination))
            files_.append(destination);
    }
    // The unpack is done: the replaced files go. Each delete takes the
    // regular file only (file_writes::remove_file): what else took such a
    // name meanwhile is kept aside, a link's target never touched.
    void keep()
    {
        for (const auto& [destination, old] : replaced_)
            file_writes::remove_file(old);
    }
    // The unpack failed: the target as it was before.
    void take_back()
    {
        for (const QString& file : files_)
            file_writes::remove_file(file);
        for (const auto& [destination, old] : replaced_) {
            file_writes::remove_file(destination);
            QFile::rename(old, destination);
        }
        for (auto it = folders_.crbegin(); it != folders_.crend(); ++it)
            QDir().rmdir(*it);
    }

private:
    QStringList files_;
    QList<std::pair<QString, QString>> replaced_;
    QStringList folders_;
};

QString megabytes(std::uint64_t bytes)
{
    return QString::number(static_cast<double>(bytes) / (1024 * 1024), 'f', 0) + QStringLiteral(" MB");
}

std::int32_t unpack(const QString& archive_name, const QString& target_folder,
                    int16 overwrite_prompt, int16 overwrite_always, int16 verbose_listing,
                    int16 create_folders, const unzip_context& context, unpack_journal& journal,
                    QString& problem)
{
    if (!QFileInfo(archive_name).isFile())
        return archive_result::not_found;
    read_handle reader(archive_read_new());
    if (!reader)
        return archive_result::damaged;
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archive_name).constData(), 10240)
        != ARCHIVE_OK)
        return archive_result::damaged;

    const QDir target(target_folder);
    if (!verbose_listing && !journal.make_folder(target_folder))
        return archive_result::cannot_write;

    int skipped = 0;
    std::uint64_t total = 0;
    std::vector<char> buffer(kChunk);
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN) {
            problem = QString::fromLocal8Bit(archive_error_string(reader.get()));
            return archive_result::damaged;
        }
        const char* utf8 = archive_entry_pathname_utf8(entry);
        const char* local = archive_entry_pathname(entry);
        const QString name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(local ? local : "");

        if (verbose_listing) {
            if (context.listing) {
                const QDateTime when = QDateTime::fromSecsSinceEpoch(archive_entry_mtime(entry));
                const QDate date = when.date();
                const QTime time = when.time();
                const la_int64_t size = archive_entry_size(entry);
                zip_cb_message(*context.listing, size > 0 ? static_cast<std::uint64_t>(size) : 0, 0, 0,
                               date.month(), date.day(), date.year(), time.hour(), time.minute(), 0,
                               name);
            }
            archive_read_data_skip(reader.get());
            continue;
        }

        const QStringList parts = safe_parts(name);
        const mode_t type = archive_entry_filetype(entry);
        if (parts.isEmpty() || archive_entry_hardlink(entry) || (type != AE_IFREG && type != AE_IFDIR)
            || (create_folders && through_link(target, parts, type == AE_IFDIR ? parts.size() : parts.size() - 1))) {
            ++skipped;
            archive_read_data_skip(reader.get());
            continue;
        }
        if (type == AE_IFDIR) {
            if (create_folders && !journal.make_folder(target.filePath(parts.join(u'/'))))
                return archive_result::cannot_write;
            continue;
        }
        // The size an entry states is checked first; what it really writes
        // is counted as it is written (a stated size may lie).
        auto over_cap = [&](std::uint64_t entry_bytes) {
            if (entry_bytes > context.max_entry_bytes)
                problem = QStringLiteral("%1 expands past %2").arg(name, megabytes(context.max_entry_bytes));
            else if (total + entry_bytes > context.max_total_bytes)
                problem = QStringLiteral("%1 makes the unpack write more than %2")
                              .arg(name, megabytes(context.max_total_bytes));
            else
                return false;
            return true;
        };
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0
            && over_cap(static_cast<std::uint64_t>(archive_entry_size(entry))))
            return archive_result::too_large;

        const QString relative = create_folders ? parts.join(u'/') : parts.last();
        const QString destination = target.filePath(relative);
        if (create_folders && !journal.make_folder(QFileInfo(destination).absolutePath()))
            return archive_result::cannot_write;
        const QFileInfo existing(destination);
        if (existing.isDir() || existing.isSymLink()) {
            // Never written through a link or over a folder.
            ++skipped;
            archive_read_data_skip(reader.get());
            continue;
        }
        if (existing.exists() && !overwrite_always) {
            const int answer = overwrite_prompt ? zip_cb_replace(destination, context.ask) : kReplaceNo;
            if (answer == kReplaceCancel)
                return archive_result::cancelled;
            if (answer != kReplaceYes) {
                archive_read_data_skip(reader.get());
                continue;
            }
        }
        file_writes::whole_file out(destination);
        if (!out.open())
            return archive_result::cannot_write;
        std::uint64_t written = 0;
        for (;;) {
            const la_ssize_t got = archive_read_data(reader.get(), buffer.data(), buffer.size());
            if (got == 0)
                break;
            if (got < 0) {
                problem = QString::fromLocal8Bit(archive_error_string(reader.get()));
                out.cancel();
                return archive_result::damaged;
            }
            written += static_cast<std::uint64_t>(got);
            if (over_cap(written)) {
                out.cancel();
                return archive_result::too_large;
            }
            if (!out.write(QByteArrayView(buffer.data(), static_cast<qsizetype>(got))))
                return archive_result::cannot_write;
        }
        total += written;
        if (existing.exists() && !journal.keep_old(destination)) {
            out.cancel();
            return archive_result::cannot_write;
        }
        if (!out.commit())
            return archive_result::cannot_write;
        journal.wrote(destination);
    }
    return skipped > 0 ? archive_result::skipped_entries : archive_result::ok;
}

}  // namespace

std::int32_t unzip_files(const QString& archive_name, const QString& target_folder,
                         int16 overwrite_prompt, int16 overwrite_always, int16 verbose_listing,
                         int16 create_folders, const unzip_context& context)
{
    unpack_journal journal;
    QString problem;
    const std::int32_t result = unpack(archive_name, target_folder, overwrite_prompt, overwrite_always,
                                       verbose_listing, create_folders, context, journal, problem);
    if (result == archive_result::too_large || result == archive_result::damaged
        || result == archive_result::cannot_write)
        journal.take_back();
    else
        journal.keep();
    if (context.problem)
        *context.problem = problem;
    if (result != archive_result::ok && context.show_error)
        context.show_error(unzip_error_text(archive_name, context.data_file_name),
                           unzip_error_title(result));
    return result;
}

}  // namespace tamsel::Module1
