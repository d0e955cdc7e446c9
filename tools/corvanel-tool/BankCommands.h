#pragma once

#include <QStringList>
#include <ostream>

// The tool's commands over bank files. Each takes the arguments after its name, prints its
// results on Out and its messages on Err, and returns the exit status. Usage and file errors
// raise XToolError or std::runtime_error with one line of text.

// show [--raw] FILE: 0, or 1 when a bad dump stopped the import (what came before is shown).
int RunShowCommand(const QStringList& arguments, std::ostream& out, std::ostream& err);

// convert IN OUT [--current SLOT] [--device-id N] [--keep-partial]: 0, or 1 when a bad dump
// stopped the import; OUT is then left as it was unless --keep-partial asks for what came
// before the stop.
int RunConvertCommand(const QStringList& arguments, std::ostream& out, std::ostream& err);
