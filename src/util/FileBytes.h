#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes that raise std::runtime_error with a text naming the file.

// Raises: Cannot <Action> file "<Path>". <Reason> -- so that every file error reads alike.
[[noreturn]] void RaiseFileError(const char* action, const QString& path, const QString& reason);

QByteArray ReadFileBytes(const QString& path);

// Replaces the file at Path in one step: the bytes go to a temporary file beside it, which then
// takes its place. A write that fails (full disk, unwritable folder) leaves the old file whole.
void WriteFileBytes(const QString& path, const QByteArray& content);
