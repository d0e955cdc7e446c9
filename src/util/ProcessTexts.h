#pragma once

#include <QString>

// Texts shared by the whole process. Only the window thread reads or writes them.

// Filter of the patch and bank dialogs, in "Text (*.x)|*.x|..." form; the editor puts its bank
// filter in front once at start-up.
extern QString PatchFileFilter;
extern const QString SysExFileFilter;
// Prefix of every per-user settings key.
extern const QString RegistryRoot;
// Directory of the running program with a trailing separator; empty until the synthesizer
// object is made.
extern QString ProgramDirectory;
