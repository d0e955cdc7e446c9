#include "util/TPatchFile.h"

#include "util/FileBytes.h"
#include "util/NumberText.h"

#include <QFile>

namespace {

QString Fold(const QString& Name) {
    return Name.toLower();
}

} // namespace

QString IndexedKey(const QString& Key, int Index) {
    return Index < 0 ? Key : Key + QLatin1Char('.') + QString::number(Index);
}

TPatchFile::TPatchFile(const QString& Path) {
    if (QFile::exists(Path))
        Parse(ReadFileBytes(Path));
}

TPatchFile TPatchFile::FromText(const QByteArray& Text) {
    TPatchFile File;
    File.Parse(Text);
    return File;
}

void TPatchFile::Parse(const QByteArray& Text) {
    // Of a section that occurs twice only the first counts: later ones read into this sink.
    SectionEntries Repeated;
    SectionEntries* Current = nullptr;
    qsizetype Begin = 0;
    while (Begin <= Text.size()) {
        qsizetype End = Begin;
        while (End < Text.size() && Text[End] != '\n' && Text[End] != '\r')
            ++End;
        const QString Line = TrimBlanks(QString::fromLatin1(Text.constData() + Begin, End - Begin));
        Begin = End + 1;
        if (Line.isEmpty() || Line.startsWith(QLatin1Char(';')))
            continue;
        if (Line.startsWith(QLatin1Char('[')) && Line.endsWith(QLatin1Char(']'))) {
            const QString Name = TrimBlanks(Line.mid(1, Line.size() - 2));
            Repeated = {};
            Current = SectionIndex.contains(Fold(Name)) ? &Repeated : &OpenSection(Name);
            continue;
        }
        const qsizetype Equals = Line.indexOf(QLatin1Char('='));
        if (Current == nullptr || Equals < 0)
            continue;
        // Only blanks and control characters go: Latin-1 0xA0 and 0x85 belong to a name.
        AddEntry(*Current, TrimBlanks(Line.left(Equals)), TrimBlanks(Line.mid(Equals + 1)));
    }
}

TPatchFile::SectionEntries& TPatchFile::OpenSection(const QString& Name) {
    const auto Found = SectionIndex.constFind(Fold(Name));
    if (Found != SectionIndex.constEnd())
        return Sections[*Found];
    SectionIndex.insert(Fold(Name), Sections.size());
    Sections.push_back({Name, {}, {}});
    return Sections.back();
}

void TPatchFile::AddEntry(SectionEntries& Target, const QString& Key, const QString& Value) {
    const QString Folded = Fold(Key);
    if (Target.Index.contains(Folded))
        return;
    Target.Index.insert(Folded, Target.Entries.size());
    Target.Entries.push_back({Key, Value});
}

const QString* TPatchFile::Find(const QString& Key) const {
    const auto Section = SectionIndex.constFind(Fold(this->Section));
    if (Section == SectionIndex.constEnd())
        return nullptr;
    const SectionEntries& Entries = Sections[*Section];
    const auto Entry = Entries.Index.constFind(Fold(Key));
    return Entry == Entries.Index.constEnd() ? nullptr : &Entries.Entries[*Entry].Value;
}

bool TPatchFile::ReadByteValue(const QString& Key, std::uint8_t& Out, int Index) const {
    const QString* Value = Find(IndexedKey(Key, Index));
    if (Value == nullptr)
        return false;
    std::int32_t Number = 0;
    if (!TryStrToInt(*Value, Number))
        Number = 0;
    Out = static_cast<std::uint8_t>(Number & 0xFF);
    return true;
}

bool TPatchFile::ReadStringValue(const QString& Key, QString& Out, int Index) const {
    const QString* Value = Find(IndexedKey(Key, Index));
    if (Value == nullptr)
        return false;
    Out = *Value;
    return true;
}

void TPatchFile::WriteByteValue(const QString& Key, std::uint8_t Value, int Index) {
    WriteStringValue(Key, QString::number(Value), Index);
}

void TPatchFile::WriteStringValue(const QString& Key, const QString& Value, int Index) {
    const QString Name = IndexedKey(Key, Index);
    SectionEntries& Target = OpenSection(Section);
    const auto Entry = Target.Index.constFind(Fold(Name));
    if (Entry != Target.Index.constEnd()) {
        Target.Entries[*Entry].Value = Value;
        return;
    }
    AddEntry(Target, Name, Value);
}

QByteArray TPatchFile::Text() const {
    QByteArray Out;
    for (const SectionEntries& Section : Sections) {
        Out += '[' + Section.Name.toLatin1() + "]\r\n";
        for (const Entry& Entry : Section.Entries)
            Out += Entry.Key.toLatin1() + '=' + Entry.Value.toLatin1() + "\r\n";
        Out += "\r\n";
    }
    return Out;
}

void TPatchFile::Save(const QString& Path) const {
    WriteFileBytes(Path, Text());
}
