#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// One statement of SQLite's own interface, prepared once and stepped many times: what the index
// reads and writes in bulk, with no variant made per value. Preparing and stepping answer
// SQLite's result code, and the caller turns a failure into an error; a binding that failed
// makes the next step fail with its code. A statement holds no lock between uses: Reset ends
// each.
class XSqliteStatement {
public:
    XSqliteStatement(sqlite3* connection, std::string_view text);
    ~XSqliteStatement();
    XSqliteStatement(const XSqliteStatement&) = delete;
    XSqliteStatement& operator=(const XSqliteStatement&) = delete;

    int Prepared() const { return PreparedCount; }

    // Positions count from 1. Texts and bytes are not copied: they must live until the step.
    // A null QString binds NULL, as Qt's driver does.
    void Bind(int position, const QString& text);
    void Bind(int position, std::string_view utf8);
    void Bind(int position, qint64 number);
    void Bind(int position, std::span<const std::uint8_t> bytes);
    // Steps once: SQLITE_ROW while there are rows, then SQLITE_DONE, or a failure.
    int Step();
    // Ends this use: the statement can be bound and stepped again.
    void Reset();

    // The columns of the row just stepped, counted from 0, valid until the next step.
    std::string_view Text(int column) const;
    QString String(int column) const;
    qint64 Integer(int column) const;
    std::span<const std::uint8_t> Bytes(int column) const;

private:
    void Note(int bound);

    sqlite3_stmt* Statement = nullptr;
    int PreparedCount = 0;
    int BindFailure = 0;
};
