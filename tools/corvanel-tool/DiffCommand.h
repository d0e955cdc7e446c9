#pragma once

#include <QStringList>
#include <ostream>

// diff A B: compares two patches (FILE:SLOT) or two banks (FILE) by parameter name and value
// and prints one line for each that differs. Returns 0 when they are the same and 1 when they
// differ; an error raises, for status 2.
int RunDiffCommand(const QStringList& arguments, std::ostream& out, std::ostream& err);
