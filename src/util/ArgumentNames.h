#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// File names from the command line. Qt's file classes decode and encode names with
// QFile::decodeName and encodeName, which on Linux is UTF-8, so a name whose bytes are not UTF-8
// (a Latin-1 "caf\xe9.cvb") has no QString that Qt would turn back into the same bytes. Such a
// name is kept exactly: each byte that is not part of UTF-8 is carried as the lone surrogate
// U+DC00 + byte, and the file is reached through a link of a name Qt can spell.

// The argument as QFile::decodeName reads it, with the bytes it cannot decode carried along.
QString DecodeArgument(const QByteArray& bytes);
// The bytes DecodeArgument was given.
QByteArray ArgumentBytes(const QString& argument);
// Whether Qt's file classes can take the name as it stands.
bool QtCanSpell(const QString& argument);
// The name for messages: the carried bytes as \xHH.
QString ShownName(const QString& argument);

// Runs Use with a path under which Qt's file classes open the file the argument names. An
// error Use raises that names that path is raised again naming the argument.
void UseForReading(const QString& argument, const std::function<void(const QString&)>& use);
// Runs Write with a path that it fills and replaces in one step, as QSaveFile does; when Write
// returns, the file that the argument names holds what it wrote, and nothing else has changed.
void UseForWriting(const QString& argument, const std::function<void(const QString&)>& write);
