/*
 * Gives usage errors and messages one common form for the commands and main.
 */
#include "ToolError.h"

#include <ostream>

void RaiseUsage(const QString& text) {
    throw XToolError(text + QStringLiteral(" (see corvanel-tool --help)"), 2);
}

void Complain(std::ostream& err, const QString& text) {
    err << "corvanel-tool: " << text.toStdString() << '\n';
}
