/*
 * Wraps one prepared SQLite statement for repeated use: bind the values, step, read the columns of
 * the row, then reset before the next run. Errors come back as SQLite result codes, and a failed
 * bind is held until Step returns it.
 */
#include "library/XSqliteStatement.h"

#include <sqlite3.h>

// A failed prepare does not throw; its result code is kept in PreparedCount.
XSqliteStatement::XSqliteStatement(sqlite3* connection, std::string_view text)
    : PreparedCount(sqlite3_prepare_v3(connection, text.data(), int(text.size()),
                                       SQLITE_PREPARE_PERSISTENT, &Statement, nullptr)) {}

XSqliteStatement::~XSqliteStatement() {
    sqlite3_finalize(Statement);
}

// Keeps the first failure only, so a later bind that works cannot hide it and Step does not run
// with a value missing.
void XSqliteStatement::Note(int bound) {
    if (bound != SQLITE_OK && BindFailure == SQLITE_OK)
        BindFailure = bound;
}

// A null string is stored as NULL, an empty one as empty text. The size is in bytes, two per
// UTF-16 unit: "Organ" gives 10. SQLITE_STATIC means no copy is made, so the text must live
// unchanged until Reset or a new bind.
void XSqliteStatement::Bind(int position, const QString& text) {
    if (text.isNull())
        Note(sqlite3_bind_null(Statement, position));
    else
        Note(sqlite3_bind_text16(Statement, position, text.utf16(), int(text.size() * 2),
                                 SQLITE_STATIC));
}

void XSqliteStatement::Bind(int position, std::string_view utf8) {
    Note(sqlite3_bind_text(Statement, position, utf8.data(), int(utf8.size()), SQLITE_STATIC));
}

void XSqliteStatement::Bind(int position, qint64 number) {
    Note(sqlite3_bind_int64(Statement, position, number));
}

// As with text, the bytes are not copied. A span whose data pointer is null binds NULL, not an
// empty blob.
void XSqliteStatement::Bind(int position, std::span<const std::uint8_t> bytes) {
    Note(sqlite3_bind_blob(Statement, position, bytes.data(), int(bytes.size()), SQLITE_STATIC));
}

int XSqliteStatement::Step() {
    return BindFailure != SQLITE_OK ? BindFailure : sqlite3_step(Statement);
}

// sqlite3_reset alone keeps the bindings; clearing them drops the pointers into the callers'
// buffers, and a position not bound again is NULL.
void XSqliteStatement::Reset() {
    sqlite3_reset(Statement);
    sqlite3_clear_bindings(Statement);
    BindFailure = SQLITE_OK;
}

// The view points into SQLite's memory and ends with the next Step or Reset; String makes a copy
// that lasts. The text is fetched before its size, so that the size counts UTF-8 bytes.
std::string_view XSqliteStatement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(Statement, column));
    return text == nullptr
               ? std::string_view()
               : std::string_view(text, std::size_t(sqlite3_column_bytes(Statement, column)));
}

QString XSqliteStatement::String(int column) const {
    const std::string_view text = Text(column);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

qint64 XSqliteStatement::Integer(int column) const {
    return sqlite3_column_int64(Statement, column);
}

// Valid as briefly as Text; NULL gives an empty span.
std::span<const std::uint8_t> XSqliteStatement::Bytes(int column) const {
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(Statement, column));
    return {bytes, std::size_t(sqlite3_column_bytes(Statement, column))};
}
