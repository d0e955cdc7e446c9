#pragma once

#include <QString>
#include <iosfwd>
#include <stdexcept>

// An error that ends a command with an exit status of its own. What() is the message without
// the program's name, which the entry puts in front.
class XToolError : public std::runtime_error {
public:
    XToolError(const QString& text, int status)
        : std::runtime_error(text.toStdString()), Status(status) {}

    int Status;
};

// A command line that cannot be run: status 2, and a pointer to --help after the text.
[[noreturn]] void RaiseUsage(const QString& text);

// The tool's messages on standard error: "corvanel-tool: " and the text, one line.
void Complain(std::ostream& err, const QString& text);
