/*
 * Parses sectioned key-value text into memory, answers look-ups in it and writes it out again.
 * Sections and their entries sit in vectors, which keep file order for Text, and beside each
 * vector an index maps a folded name to a position in it. Callers set Section first, since the
 * reads and writes all work on the section it names. Parse and WriteStringValue both add through
 * OpenSection and AddEntry, which keep vector and index in step.
 */
#include "util/TPatchFile.h"

#include "util/FileBytes.h"
#include "util/NumberText.h"

#include <QFile>

namespace {

// Folds one code unit to one code unit, so a name never changes length; FoldedEqual relies on that
// when it compares sizes first. Plain ASCII letters are handled without a call to Qt.
char16_t Folded(QChar character) {
    const char16_t code = character.unicode();
    if (code < 0x80)
        return code >= u'A' && code <= u'Z' ? char16_t(code + 32) : code;
    return QChar::toCaseFolded(code);
}

} // namespace

// Must fold exactly as FoldedEqual does: two names that compare equal but hash differently would
// not be found in the index.
std::size_t TPatchFile::FoldedHash::operator()(QStringView name) const noexcept {
    std::size_t hash = 14695981039346656037ULL;
    for (QChar character : name)
        hash = (hash ^ Folded(character)) * 1099511628211ULL;
    return hash;
}

bool TPatchFile::FoldedEqual::operator()(QStringView left, QStringView right) const noexcept {
    if (left.size() != right.size())
        return false;
    for (qsizetype position = 0; position < left.size(); ++position) {
        if (Folded(left[position]) != Folded(right[position]))
            return false;
    }
    return true;
}

QString IndexedKey(const QString& key, int index) {
    return index < 0 ? key : key + QLatin1Char('.') + QString::number(index);
}

TPatchFile::TPatchFile(const QString& path) {
    if (QFile::exists(path))
        Parse(ReadFileBytes(path));
}

// Section is still empty in the result, so the caller sets it before reading entries.
TPatchFile TPatchFile::FromText(const QByteArray& text) {
    TPatchFile file;
    file.Parse(text);
    return file;
}

void TPatchFile::Parse(const QByteArray& text) {
    // Of a section that occurs twice only the first counts: later ones read into this sink.
    SectionEntries repeated;
    // Null until the first section header, so entries above it are dropped.
    SectionEntries* current = nullptr;
    qsizetype begin = 0;
    // Runs once more when begin equals the size. After a final line end that pass sees an empty
    // line and skips it, which leaves Unended empty.
    while (begin <= text.size()) {
        qsizetype end = begin;
        // CR and LF each end a line; a CR LF pair merely yields an extra empty line, so files with
        // either style read alike.
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        const QString line = TrimBlanks(QString::fromLatin1(text.constData() + begin, end - begin));
        begin = end + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        const bool opensSection =
            line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
        if (opensSection) {
            const QString name = TrimBlanks(line.mid(1, line.size() - 2));
            repeated = {};
            // OpenSection may move the sections in memory, but the old pointer is replaced in this
            // same statement and is not used afterwards.
            current = SectionIndex.contains(name) ? &repeated : &OpenSection(name);
        }
        // No line end after the last line: the file may have been cut inside it.
        if (end == text.size() && current != nullptr && current != &repeated)
            Unended = current->Name;
        // Leaves only after the check above, so that a text ending right after a header still
        // reports that section as unended.
        if (opensSection)
            continue;
        // The first "=" splits the line, so "Name=A=B" has the key "Name" and the value "A=B".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (current == nullptr || equals < 0)
            continue;
        // Only blanks and control characters go: Latin-1 0xA0 and 0x85 belong to a name.
        AddEntry(*current, TrimBlanks(line.left(equals)), TrimBlanks(line.mid(equals + 1)));
    }
}

// The reference stays good only until another section is added, because the vector may then move
// its elements. The index holds positions rather than pointers for the same reason.
TPatchFile::SectionEntries& TPatchFile::OpenSection(const QString& name) {
    const auto found = SectionIndex.find(name);
    if (found != SectionIndex.end())
        return Sections[found->second];
    // The size before the push is the position the new section will get, so this comes first.
    SectionIndex.emplace(name, Sections.size());
    Sections.push_back({name, {}, {}});
    return Sections.back();
}

void TPatchFile::AddEntry(SectionEntries& target, const QString& key, const QString& value) {
    // emplace refuses a key that is already there, in any letter case, and the first value stays.
    if (!target.Index.emplace(key, target.Entries.size()).second)
        return;
    target.Entries.push_back({key, value});
}

// Null both for a missing section and for a missing key. The pointer leads into the stored
// entries, so use it before the next write.
const QString* TPatchFile::Find(const QString& key) const {
    const auto section = SectionIndex.find(QStringView(this->Section));
    if (section == SectionIndex.end())
        return nullptr;
    const SectionEntries& entries = Sections[section->second];
    const auto entry = entries.Index.find(QStringView(key));
    return entry == entries.Index.end() ? nullptr : &entries.Entries[entry->second].Value;
}

bool TPatchFile::HasSection() const {
    return SectionIndex.find(QStringView(this->Section)) != SectionIndex.end();
}

bool TPatchFile::ReadIntegerValue(const QString& key, std::int32_t& out, int index) const {
    const QString* value = Find(IndexedKey(key, index));
    if (value == nullptr)
        return false;
    // Text that is no integer still counts as present: the result is true with 0 in out. Only a
    // missing key leaves out as it was.
    if (!TryStrToInt(*value, out))
        out = 0;
    return true;
}

bool TPatchFile::ReadByteValue(const QString& key, std::uint8_t& out, int index) const {
    std::int32_t number = 0;
    if (!ReadIntegerValue(key, number, index))
        return false;
    // Keeps the low eight bits: 300 reads as 44 and -1 as 255.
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
    SectionEntries& target = OpenSection(Section);
    const auto entry = target.Index.find(name);
    if (entry != target.Index.end()) {
        // An overwritten entry keeps its place and the spelling of its key; only the value
        // changes.
        target.Entries[entry->second].Value = value;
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

// Writes only what Parse kept, so comment lines, repeated sections and lines without "=" are gone
// after a load and save.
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
