/*
 * Turns an SQLite failure reported through Qt into an XLibraryError. FromSql takes the result code
 * and the message out of the QSqlError, KindOf sorts the code into a kind, and ReasonOf words the
 * reason from both. The constructor then joins path and reason into the text that what() returns.
 */
#include "library/XLibraryError.h"

#include <QSqlError>

namespace {

// SQLite's primary result codes; extended codes carry them in their low byte.
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteReadOnly = 8;
constexpr int SqliteCorrupt = 11;
constexpr int SqliteFull = 13;
constexpr int SqliteNotADatabase = 26;

XLibraryError::XKind KindOf(int code) {
    // The mask drops the extended part: 261 is 256 + 5, so it counts as SqliteBusy.
    switch (code & 0xff) {
    case SqliteBusy:
    case SqliteLocked:
        return XLibraryError::XKind::Busy;
    case SqliteCorrupt:
    case SqliteNotADatabase:
        return XLibraryError::XKind::Damaged;
    case SqliteFull:
        return XLibraryError::XKind::Full;
    default:
        return XLibraryError::XKind::Other;
    }
}

QString ReasonOf(XLibraryError::XKind kind, int code, const QString& said) {
    switch (kind) {
    case XLibraryError::XKind::Busy:
        return QStringLiteral("another program is writing to it (%1)").arg(said);
    case XLibraryError::XKind::Full:
        return QStringLiteral("the disk is full (%1)").arg(said);
    case XLibraryError::XKind::Damaged:
        return QStringLiteral("it is damaged (%1)").arg(said);
    case XLibraryError::XKind::Other:
        break;
    }
    // Read-only has no kind of its own, so only the code tells it from the other failures.
    if ((code & 0xff) == SqliteReadOnly)
        return QStringLiteral("it cannot be written (%1)").arg(said);
    return said;
}

QString Text(const QString& path, const QString& reason) {
    // One arg call fills both places, so a "%2" within the path is left as it is.
    return QStringLiteral("library index %1: %2").arg(path, reason);
}

} // namespace

XLibraryError::XLibraryError(XKind kind, const QString& path, const QString& reason)
    : std::runtime_error(Text(path, reason).toStdString()), Kind(kind), Path(path), Reason(reason) {
}

XLibraryError XLibraryError::FromSql(const QString& path, const QSqlError& error) {
    // toInt gives 0 for an empty or non-numeric code, which KindOf takes as Other.
    const int code = error.nativeErrorCode().toInt();
    // SQLite's own words only: the driver's ("Unable to fetch row") add nothing a user can use.
    QString said = error.databaseText();
    if (said.isEmpty())
        said = error.driverText();
    const XKind kind = KindOf(code);
    return XLibraryError(kind, path, ReasonOf(kind, code, said));
}
