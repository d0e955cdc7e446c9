/*
 * Defines the process-wide texts; the program directory starts out empty and the patch filter
 * stays changeable.
 */
#include "util/ProcessTexts.h"

QString PatchFileFilter = QStringLiteral("Quillvane Patch Files (*.qv)|*.qv|All Files (*.*)|*.*");
const QString SysExFileFilter =
    QStringLiteral("System Exclusive Files (*.syx)|*.syx|All Files (*.*)|*.*");
const QString RegistryRoot = QStringLiteral("\\Software\\Quillvane\\");
QString ProgramDirectory;
