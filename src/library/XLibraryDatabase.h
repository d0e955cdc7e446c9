#pragma once

#include "library/LibraryUserFile.h"
#include "library/XLibraryError.h"
#include "library/XLibraryPatch.h"
#include "library/XLibrarySnapshot.h"
#include "library/XSynthesizerMemories.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class XSqliteStatement;
struct sqlite3;

// The library's store: an SQLite database that caches what every bank file held (keyed by the
// file's path, size and modification time), the folders the library reads, and the tags and
// favourites of patches by their seventeen bytes, so that a tag follows a patch into another
// file or slot. The bank files stay the truth: nothing here is ever written into them.
//
// Several processes share the index (the editor's scan and window, the tool): it runs in
// write-ahead logging, every write takes the write lock when it begins, and a writer waits for
// another one's lock up to BusyMilliseconds before it fails with an XLibraryError of kind Busy.
// Every failure raises XLibraryError. A damaged index is moved aside (renamed with the date) and
// a new one made, with the folders, tags and favourites read back from the text file beside it
// (see LibraryUserFile.h): at opening, Notice() then says so; later, the failing call raises an
// XLibraryError of kind Damaged whose text says where the old one went, and the object goes on
// with the new, empty cache. One object is one connection, to be used on the thread that made it.
class XLibraryDatabase {
public:
    static constexpr int DefaultBusyMilliseconds = 5000;

    explicit XLibraryDatabase(const QString& databasePath,
                              int busyWaitMilliseconds = DefaultBusyMilliseconds);
    ~XLibraryDatabase();
    XLibraryDatabase(const XLibraryDatabase&) = delete;
    XLibraryDatabase& operator=(const XLibraryDatabase&) = delete;

    // The per-user database: library.sqlite in the editor's data folder
    // (~/.local/share/Corvanel by default).
    static QString DefaultPath();
    const QString& Path() const { return FilePath; }
    // Empty, or what opening had to do about a damaged index, as one message for the user.
    const QString& Notice() const { return NoticeText; }

    // The cached size and time of every file, by path.
    struct XStamp {
        qint64 Size = 0;
        qint64 ModifiedMs = 0;
    };
    QHash<QString, XStamp> Stamps();

    // Replace what the cache holds for the files, in one transaction.
    void StoreFiles(const std::vector<XLibraryFile>& files);
    void RemoveFiles(const QStringList& paths);

    // Every cached file with its patches, their tags and favourites filled in, sorted by path.
    std::vector<XLibraryFile> Files();
    // The same, as stored (see XLibrarySnapshot.h): one read of the index into few blocks.
    XLibrarySnapshot Snapshot();

    // How many files and patches the cache holds, and the files that gave an error, by path.
    struct XSummary {
        int Files = 0;
        int Patches = 0;
        std::vector<std::pair<QString, QString>> Errors;
    };
    XSummary Summary();

    QStringList Tags(const XPatchData& data);
    void SetTags(const XPatchData& data, const QStringList& tags);
    bool Favourite(const XPatchData& data);
    void SetFavourite(const XPatchData& data, bool favourite);
    // 1 to 5, or 0 for none; a rating outside that range is taken as none.
    int Rating(const XPatchData& data);
    void SetRating(const XPatchData& data, int rating);
    bool Hidden(const XPatchData& data);
    void SetHidden(const XPatchData& data, bool hidden);

    // The folders the library reads, absolute, in the order they were added. When the index
    // had none yet, opening it took them once from the editor's settings.
    QStringList Folders();
    // Adds Folder (made absolute and clean) unless it is there; answers whether it was added.
    bool AddFolder(const QString& folder);
    bool RemoveFolder(const QString& folder);

    XLibraryUserData UserData();

    // The sound with these bytes as the index knows it (name, file and slot), from the file
    // modified most recently (then the first by path); nothing when no file holds it.
    // KnownSounds answers for each of Data in order, in one pass over the index.
    std::optional<XLibraryPatch> KnownSound(const XPatchData& data);
    std::vector<std::optional<XLibraryPatch>> KnownSounds(const std::vector<XPatchData>& data);

    // The synthesizer's memories as last sent or received, kept per synthesizer in a table of
    // their own, which older versions leave alone. StoreMemories keeps each memory given (its
    // bytes and time) and leaves one given nothing as it was, so that one patch's transfer
    // stores one memory.
    XSynthesizerMemories Memories(const XSynthesizerIdentity& synthesizer);
    void StoreMemories(const XSynthesizerIdentity& synthesizer,
                       const XSynthesizerMemories& memories);
    // Every synthesizer with a memory stored, the one stored last first.
    std::vector<XSynthesizerIdentity> Synthesizers();

private:
    void Open();
    void AddNewerTables();
    void CreateNewerTables();
    void ImportMarks(const XLibraryUserData& data);
    void UseWriteAheadLog();
    void Close();
    void CreateTables(bool fresh);
    void ImportUserData(const XLibraryUserData& data);
    void InsertPatches(std::string_view filePath, const XLibraryFile& file);
    using XTaggedData = std::pair<XPatchData, QString>;
    std::vector<XTaggedData> TaggedData();
    std::vector<XPatchData> FavouriteData();
    void ReadMarks(XLibrarySnapshot& snapshot);
    void ReadPatches(XLibrarySnapshot& snapshot, const std::vector<std::string>& paths,
                     const std::vector<XTaggedData>& tags,
                     const std::vector<XPatchData>& favourites);
    QString MoveAside() const;
    void Rebuild(const XLibraryError& damage);
    [[noreturn]] void Fail(const QSqlError& error);

    // Runs Work in one write transaction, which takes the write lock at its start. When
    // ChangesUserData, the text copy beside the index is rewritten before the commit.
    void Write(const std::function<void()>& work, bool changesUserData = false);
    // Runs Work in one read transaction, or in the write that is under way.
    void Read(const std::function<void()>& work);
    // Statements are prepared once per connection and reused.
    QSqlQuery& Statement(const QString& text);
    void Exec(const QString& text, const QVariantList& values = {});
    void Select(const QString& text, const QVariantList& values,
                const std::function<void(const QSqlQuery&)>& row);
    // The bulk reads and writes go through SQLite's own statements on the same connection,
    // prepared once; Step runs one to its end, Rows hands over each row first.
    XSqliteStatement& Native(std::string_view text);
    void Step(XSqliteStatement& statement);
    void Rows(XSqliteStatement& statement, const std::function<void()>& row);
    // What SQLite said about the last failure on the connection, as Qt's driver gives it.
    QSqlError NativeError(int code) const;

    QString FilePath;
    int BusyMilliseconds;
    QString ConnectionName;
    QSqlDatabase Database;
    QHash<QString, QSqlQuery> Statements;
    sqlite3* Connection = nullptr; // the connection under Database
    std::map<std::string, std::unique_ptr<XSqliteStatement>, std::less<>> NativeStatements;
    QString NoticeText;
    quint64 FileIdentity = 0;
    bool Writing = false;
    bool Rebuilding = false;
};
