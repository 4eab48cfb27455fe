#include "platform/file_names.h"

#include "platform/file_writes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tamsel::file_names {

namespace {

// Entries of dir whose name equals part without regard to case, exact first.
// kind QDir::Dirs: folders; QDir::Files: files (links to files too);
// QDir::System with it: whatever is not a folder (dangling links, pipes,
// devices and sockets as well).
QStringList matches_in(const QString& dir, const QString& part, QDir::Filters kind)
{
    QStringList found;
    const QFileInfo exact(join(dir, part));
    if (kind.testFlag(QDir::System)) {
        if ((exact.exists() || exact.isSymLink()) && !(exact.isDir() && !exact.isSymLink()))
            found.append(join(dir, part));
    } else if (exact.exists() && exact.isDir() == (kind == QDir::Dirs)) {
        found.append(join(dir, part));
    }
    const QDir d(dir.isEmpty() ? QStringLiteral(".") : dir);
    const QStringList entries = d.entryList(kind | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries) {
        if (entry == part || entry.compare(part, Qt::CaseInsensitive) != 0)
            continue;
        found.append(join(dir, entry));
    }
    return found;
}

// Every existing file that the (case-free) name stands for under folder;
// last_kind: what the last part may be (see matches_in).
QStringList all_matches(const QString& folder, const QString& name, QDir::Filters last_kind = QDir::Files)
{
    const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    QStringList dirs{folder};
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        QStringList next;
        for (const QString& dir : dirs)
            next += matches_in(dir, parts[i], QDir::Dirs);
        dirs = next;
    }
    QStringList files;
    for (const QString& dir : dirs)
        files += matches_in(dir, parts.last(), last_kind);
    return files;
}

}  // namespace

QString join(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

std::optional<QString> find(const QString& folder, const QString& name)
{
    const QStringList files = all_matches(folder, name);
    if (files.isEmpty())
        return std::nullopt;
    return files.front();
}

QString resolve(const QString& folder, const QString& name)
{
    return find(folder, name).value_or(join(folder, QString(name).replace(u'\\', u'/')));
}

int remove_all(const QString& folder, const QString& name, QList<step_error>* to_log)
{
    int removed = 0;
    for (const QString& file : all_matches(folder, name, QDir::Files | QDir::System)) {
        const file_writes::outcome gone = file_writes::remove_file(file);
        if (gone.ok() && !gone.aside)
            ++removed;
        if (to_log)
            to_log->append(gone.log_entries());
    }
    return removed;
}

}  // namespace tamsel::file_names
