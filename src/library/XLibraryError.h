#pragma once

#include <QString>
#include <stdexcept>

class QSqlError;

// A failure of the library index, with the reason in words a user can act on. What() names the
// index file once, then the reason and what happens next.
class XLibraryError : public std::runtime_error {
public:
    enum class XKind {
        Busy,    // another program held the write lock for longer than the busy wait
        Damaged, // the file is no database or a damaged one
        Full,    // the disk (or the user's quota) is full
        Other,
    };

    XLibraryError(XKind kind, const QString& path, const QString& reason);
    // From what SQLite said about Statement on the index at Path.
    static XLibraryError FromSql(const QString& path, const QSqlError& error);

    XKind Kind;
    QString Path;
    // Why, without the file's name: "another program is writing to it (database is locked)".
    QString Reason;
};
