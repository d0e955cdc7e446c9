#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes that raise std::runtime_error with a text naming the file.

QByteArray ReadFileBytes(const QString& Path);

// Replaces the file at Path in one step: the bytes go to a temporary file beside it, which then
// takes its place. A write that fails (full disk, unwritable folder) leaves the old file whole.
void WriteFileBytes(const QString& Path, const QByteArray& Content);
