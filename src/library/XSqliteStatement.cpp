#include "library/XSqliteStatement.h"

#include <sqlite3.h>

XSqliteStatement::XSqliteStatement(sqlite3* connection, std::string_view text)
    : prepared(sqlite3_prepare_v3(connection, text.data(), int(text.size()),
                                  SQLITE_PREPARE_PERSISTENT, &statement, nullptr)) {}

XSqliteStatement::~XSqliteStatement() {
    sqlite3_finalize(statement);
}

void XSqliteStatement::Note(int bound) {
    if (bound != SQLITE_OK && bindFailure == SQLITE_OK)
        bindFailure = bound;
}

void XSqliteStatement::Bind(int position, const QString& text) {
    if (text.isNull())
        Note(sqlite3_bind_null(statement, position));
    else
        Note(sqlite3_bind_text16(statement, position, text.utf16(), int(text.size() * 2),
                                 SQLITE_STATIC));
}

void XSqliteStatement::Bind(int position, std::string_view utf8) {
    Note(sqlite3_bind_text(statement, position, utf8.data(), int(utf8.size()), SQLITE_STATIC));
}

void XSqliteStatement::Bind(int position, qint64 number) {
    Note(sqlite3_bind_int64(statement, position, number));
}

void XSqliteStatement::Bind(int position, std::span<const std::uint8_t> bytes) {
    Note(sqlite3_bind_blob(statement, position, bytes.data(), int(bytes.size()), SQLITE_STATIC));
}

int XSqliteStatement::Step() {
    return bindFailure != SQLITE_OK ? bindFailure : sqlite3_step(statement);
}

void XSqliteStatement::Reset() {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    bindFailure = SQLITE_OK;
}

std::string_view XSqliteStatement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text == nullptr
               ? std::string_view()
               : std::string_view(text, std::size_t(sqlite3_column_bytes(statement, column)));
}

QString XSqliteStatement::String(int column) const {
    const std::string_view text = Text(column);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

qint64 XSqliteStatement::Integer(int column) const {
    return sqlite3_column_int64(statement, column);
}

std::span<const std::uint8_t> XSqliteStatement::Bytes(int column) const {
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
    return {bytes, std::size_t(sqlite3_column_bytes(statement, column))};
}
