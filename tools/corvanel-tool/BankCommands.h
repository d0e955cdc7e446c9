#pragma once

#include <QStringList>
#include <ostream>

// The tool's commands over bank files. Each takes the arguments after its name, prints its
// results on Out and an import stopped by a bad checksum on Err, and returns the exit status:
// 0, or 1 after such a stop. Usage and file errors raise std::runtime_error with one line of text.

// show FILE
int RunShowCommand(const QStringList& arguments, std::ostream& out, std::ostream& err);

// convert IN OUT [--current SLOT] [--device-id N]
int RunConvertCommand(const QStringList& arguments, std::ostream& out, std::ostream& err);
