#pragma once
// File names as the original platform resolved them: without regard to
// letter case. Banks and outside programs name files in any case ("out.ini",
// "OUT.ini", "Sims/OUT.ini"); on this platform those are different files, so
// every lookup of such a name goes through these helpers: the exact name
// first, then the entry of the folder that matches without regard to case.

#include "platform/error_log.h"

#include <QList>
#include <QString>
#include <optional>

namespace tamsel::file_names {

// folder joined with name; an empty folder is the current directory.
// folder may or may not end in "/".
QString join(const QString& folder, const QString& name);

// The path of the existing file `name` under `folder`. name may hold
// "/"-separated sub-folders ("Sims/OUT.ini"); each part is matched on its own.
// When several entries differ only in case and none matches exactly, the
// first in name order wins, so the choice does not depend on the directory
// listing. nullopt: no such file (a folder of that name does not count).
std::optional<QString> find(const QString& folder, const QString& name);

// find(), or join(folder, name) when nothing is there yet.
QString resolve(const QString& folder, const QString& name);

// Removes every file that find() could return for this name (all case
// variants), so that no variant is left behind to be read later, through
// file_writes::remove_file: a link (dangling or not), pipe, device or
// socket of such a name is kept aside as "<name>.damaged" instead, never
// deleted, and a link's target is never touched. Returns the number of
// files removed; a file that cannot be removed is skipped. to_log, when
// given, receives an error-log entry for each thing kept aside and each
// name that could not be cleared.
int remove_all(const QString& folder, const QString& name, QList<step_error>* to_log = nullptr);

}  // namespace tamsel::file_names
