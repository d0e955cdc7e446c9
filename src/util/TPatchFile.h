#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Key = value name of an entry: Key alone for a negative Index, else Key + "." + Index.
QString IndexedKey(const QString& key, int index);

// A key-value text file of sections held in memory: read whole when it is made, written back
// by Save. Section names and keys match without regard to letter case, and of a section or key
// that occurs twice the first occurrence counts. A repeated section is ignored as a whole, so
// that two copies of one patch never mix into a third. Text is Latin-1 with CR LF line ends.
class TPatchFile {
public:
    // Empty content, filled by the writes and then put on disk by Save.
    TPatchFile() = default;
    // Reads the file at Path; a file that does not exist reads as empty, one that exists but
    // cannot be read raises an error naming it.
    explicit TPatchFile(const QString& path);

    static TPatchFile FromText(const QByteArray& text);

    // The section that the four operations below read and write.
    QString Section;

    bool ReadByteValue(const QString& key, std::uint8_t& out, int index = -1) const;
    // As ReadByteValue, but the whole integer: a reader that checks a range sees 300 as 300.
    bool ReadIntegerValue(const QString& key, std::int32_t& out, int index = -1) const;
    bool ReadStringValue(const QString& key, QString& out, int index = -1) const;
    void WriteByteValue(const QString& key, std::uint8_t value, int index = -1);
    void WriteStringValue(const QString& key, const QString& value, int index = -1);

    // The names of the sections, in the order they first occur.
    QStringList SectionNames() const;
    // Whether the file has the section named Section.
    bool HasSection() const;
    // The section that the read text ends inside, when its last line has no line end: the file
    // may have been cut there, in the middle of a value. Empty when the text ends with one.
    const QString& UnendedSection() const { return Unended; }

    QByteArray Text() const;
    // Replaces the file at Path in one step; a failed write leaves the old file whole and
    // raises an error naming the file.
    void Save(const QString& path) const;

private:
    // Names hash and compare by their letters folded one by one, so that a look-up folds
    // nothing into a copy of its own.
    struct FoldedHash {
        using is_transparent = void;
        std::size_t operator()(QStringView name) const noexcept;
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(QStringView left, QStringView right) const noexcept;
    };
    using FoldedIndex = std::unordered_map<QString, std::size_t, FoldedHash, FoldedEqual>;

    struct Entry {
        QString Key;
        QString Value;
    };
    struct SectionEntries {
        QString Name;
        std::vector<Entry> Entries;
        FoldedIndex Index; // key, any letter case -> first entry
    };

    void Parse(const QByteArray& text);
    void AddEntry(SectionEntries& target, const QString& key, const QString& value);
    const QString* Find(const QString& key) const;
    SectionEntries& OpenSection(const QString& name);

    std::vector<SectionEntries> Sections;
    FoldedIndex SectionIndex; // name, any letter case -> first section
    QString Unended;
};
