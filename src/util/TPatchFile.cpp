/*
 * Turns the text of a patch file into ordered sections and back. A vector holds the sections in
 * the order they first occur, and a hash maps each lower-case name to its position, not its
 * address, so the vector may grow freely; the entries of a section are kept the same way. Parsing
 * and writing both add through OpenSection and AddEntry, while the readers go through Find. The
 * public Section chooses where reads and writes go, so it must be set before them.
 */
#include "util/TPatchFile.h"

#include "util/FileBytes.h"
#include "util/NumberText.h"

#include <QFile>

namespace {

QString Fold(const QString& name) {
    return name.toLower();
}

} // namespace

QString IndexedKey(const QString& key, int index) {
    return index < 0 ? key : key + QLatin1Char('.') + QString::number(index);
}

TPatchFile::TPatchFile(const QString& path) {
    if (QFile::exists(path))
        Parse(ReadFileBytes(path));
}

TPatchFile TPatchFile::FromText(const QByteArray& text) {
    TPatchFile file;
    file.Parse(text);
    return file;
}

void TPatchFile::Parse(const QByteArray& text) {
    // Of a section that occurs twice only the first counts: later ones read into this sink.
    SectionEntries repeated;
    // Null until the first header, so entries above it are dropped.
    SectionEntries* current = nullptr;
    qsizetype begin = 0;
    // With begin equal to the size the last line is empty, and end + 1 then ends the loop. CR LF
    // counts as two line ends; the empty line between them is skipped.
    while (begin <= text.size()) {
        qsizetype end = begin;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        const QString line = TrimBlanks(QString::fromLatin1(text.constData() + begin, end - begin));
        begin = end + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = TrimBlanks(line.mid(1, line.size() - 2));
            repeated = {};
            // The pointer into Sections stays valid while entries are read, because here the
            // vector grows only when a new header replaces the pointer.
            current = SectionIndex.contains(Fold(name)) ? &repeated : &OpenSection(name);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (current == nullptr || equals < 0)
            continue;
        // Only blanks and control characters go: Latin-1 0xA0 and 0x85 belong to a name.
        AddEntry(*current, TrimBlanks(line.left(equals)), TrimBlanks(line.mid(equals + 1)));
    }
}

TPatchFile::SectionEntries& TPatchFile::OpenSection(const QString& name) {
    const auto found = SectionIndex.constFind(Fold(name));
    if (found != SectionIndex.constEnd())
        return Sections[*found];
    // The size before the push is the position of the new section.
    SectionIndex.insert(Fold(name), Sections.size());
    Sections.push_back({name, {}, {}});
    return Sections.back();
}

void TPatchFile::AddEntry(SectionEntries& target, const QString& key, const QString& value) {
    const QString folded = Fold(key);
    if (target.Index.contains(folded))
        return;
    target.Index.insert(folded, target.Entries.size());
    target.Entries.push_back({key, value});
}

// The result points into the stored entries, so it must be used before the next write, which can
// move them.
const QString* TPatchFile::Find(const QString& key) const {
    const auto section = SectionIndex.constFind(Fold(this->Section));
    if (section == SectionIndex.constEnd())
        return nullptr;
    const SectionEntries& entries = Sections[*section];
    const auto entry = entries.Index.constFind(Fold(key));
    return entry == entries.Index.constEnd() ? nullptr : &entries.Entries[*entry].Value;
}

bool TPatchFile::ReadByteValue(const QString& key, std::uint8_t& out, int index) const {
    const QString* value = Find(IndexedKey(key, index));
    if (value == nullptr)
        return false;
    std::int32_t number = 0;
    // Text that is no integer reads as 0 and still counts as found; out keeps its old value only
    // when the key is missing.
    if (!TryStrToInt(*value, number))
        number = 0;
    // Keeps the low eight bits: 300 gives 44 and -1 gives 255.
    out = static_cast<std::uint8_t>(number & 0xFF);
    return true;
}

bool TPatchFile::ReadStringValue(const QString& key, QString& out, int index) const {
    const QString* value = Find(IndexedKey(key, index));
    if (value == nullptr)
        return false;
    out = *value;
    return true;
}

void TPatchFile::WriteByteValue(const QString& key, std::uint8_t value, int index) {
    WriteStringValue(key, QString::number(value), index);
}

void TPatchFile::WriteStringValue(const QString& key, const QString& value, int index) {
    const QString name = IndexedKey(key, index);
    // Writing creates a missing section, whereas reading never does. An existing entry keeps its
    // place and the spelling of its key.
    SectionEntries& target = OpenSection(Section);
    const auto entry = target.Index.constFind(Fold(name));
    if (entry != target.Index.constEnd()) {
        target.Entries[*entry].Value = value;
        return;
    }
    AddEntry(target, name, value);
}

QStringList TPatchFile::SectionNames() const {
    QStringList names;
    for (const SectionEntries& section : Sections)
        names.append(section.Name);
    return names;
}

// Comment lines and lines without "=" were not kept by Parse, so a file that is read and saved
// loses them.
QByteArray TPatchFile::Text() const {
    QByteArray out;
    for (const SectionEntries& section : Sections) {
        out += '[' + section.Name.toLatin1() + "]\r\n";
        for (const Entry& entry : section.Entries)
            out += entry.Key.toLatin1() + '=' + entry.Value.toLatin1() + "\r\n";
        out += "\r\n";
    }
    return out;
}

void TPatchFile::Save(const QString& path) const {
    WriteFileBytes(path, Text());
}
