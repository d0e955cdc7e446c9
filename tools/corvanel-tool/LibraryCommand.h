#pragma once

#include <QStringList>
#include <ostream>

// library add FOLDER | library list [QUERY] | library duplicates (also as "catalog")
// The editor's patch library from the command line, on the same index and folders. add
// indexes the folder and keeps it; list and duplicates bring the index up to date first and
// print one patch a line (file, slot, name, tags). Name is the command as typed, for its
// messages. Returns 0 when something matched, 1 when nothing did; a usage, file or index error
// raises std::runtime_error.
int RunLibraryCommand(const QString& name, const QStringList& arguments, std::ostream& out,
                      std::ostream& err);
