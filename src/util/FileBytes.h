#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes that raise std::runtime_error with a text naming the file.

// Raises: Cannot <Action> file "<Path>". <Reason> -- so that every file error reads alike.
[[noreturn]] void RaiseFileError(const char* action, const QString& path, const QString& reason);

// The most ReadFileBytes takes by default: a bank file holds about 4 KB, and a System Exclusive
// collection of many thousand dumps a few MiB; this is far more, and still little enough to keep
// in memory at once and to parse in about a second.
inline constexpr qint64 MaxFileBytes = 128 * 1024 * 1024;

// The whole content of the regular file at Path (a link is followed). Anything else (a folder,
// a FIFO, a device, a socket) raises at once, without a byte read, naming the file and its
// kind; so does a file that holds more than Limit bytes, naming the limit. A FIFO or a device
// therefore never makes a reader wait or read for ever. Safe from any thread.
QByteArray ReadFileBytes(const QString& path, qint64 limit = MaxFileBytes);

// For a caller that opens the file itself, to read or to replace it: raises "Cannot <Action>
// file ..." as ReadFileBytes does when Path names anything but a regular file. A path that does
// not exist passes.
void CheckRegularFile(const char* action, const QString& path);

// Replaces the file at Path in one step: the bytes go to a temporary file beside it, which then
// takes its place. A write that fails (full disk, unwritable folder) leaves the old file whole.
void WriteFileBytes(const QString& path, const QByteArray& content);
