#pragma once

#include "library/XLibraryPatch.h"

#include <QString>

// Reads the bank file at Path with the editor's own readers: every patch of a .cvb file, and
// the slots of a .syx file that a dump filled (an edit-buffer dump counts as A1). Never raises:
// what went wrong is in the result's Error. Safe from any thread.
XLibraryFile ReadLibraryFile(const QString& path);

// Whether the library reads the file at Path: a .cvb or .syx name, in any letter case.
bool IsLibraryFileName(const QString& path);
