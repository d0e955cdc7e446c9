#include "model/ParameterTable.h"
#include "model/XSynthesizer.h"
#include "util/NumberText.h"
#include "util/TPatchFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace {

QString PatchSection(int index) {
    return QStringLiteral("Patch") + ZeroPad(index, 2);
}

// A line break inside a name would end its entry early and smuggle the rest in as entries of
// their own, so control characters are written as blanks.
QString OneLine(QString name) {
    for (QChar& character : name) {
        if (character.unicode() < 32)
            character = QLatin1Char(' ');
    }
    return name;
}

bool IsDigit(QChar character) {
    return character >= QLatin1Char('0') && character <= QLatin1Char('9');
}

// "Engine", or "Patch" and two digits, in any letter case.
bool IsBankSection(const QString& name) {
    if (name.compare(QStringLiteral("Engine"), Qt::CaseInsensitive) == 0)
        return true;
    return name.size() == 7 && name.startsWith(QStringLiteral("Patch"), Qt::CaseInsensitive) &&
           IsDigit(name[5]) && IsDigit(name[6]);
}

// A file with content but no section of a bank is something else (dumps, a picture), and saving
// the bank read from it would put a text bank in its place.
void CheckIsBank(const TPatchFile& reader, const QString& path) {
    const QStringList sections = reader.SectionNames();
    if (std::any_of(sections.begin(), sections.end(), IsBankSection) || QFileInfo(path).size() == 0)
        return;
    throw std::runtime_error(
        QStringLiteral("\"%1\" is not a bank file: it has no Engine or Patch section.")
            .arg(QDir::toNativeSeparators(path))
            .toStdString());
}

// Reads the patch of Section into Patch; false when a key of it is missing.
bool ReadPatch(const TPatchFile& reader, XPatch& patch, int index, XReadReport& report) {
    bool whole = true;
    for (const XBankKey& key : BankKeys()) {
        if (key.Byte < 0) {
            whole = reader.ReadStringValue(key.Key, patch.Name) && whole;
            continue;
        }
        std::int32_t value = 0;
        if (!reader.ReadIntegerValue(key.Key, value)) {
            whole = false;
            continue;
        }
        QString text; // only needed to report a value out of range
        if (value < key.Min || value > key.Max)
            reader.ReadStringValue(key.Key, text);
        patch.Data.at(key.Byte) = ClampedValue(key, value, text, index, report);
    }
    return whole;
}

} // namespace

XReadReport XSynthesizer::LoadBank() {
    UseDotDecimal();
    const bool exists = QFileInfo::exists(PatchFile);
    TPatchFile reader(PatchFile);
    CheckIsBank(reader, PatchFile);
    XReadReport report;
    for (int index = 0; index < PatchCount; ++index) {
        XPatch& patch = Patches[index];
        ResetPatch(patch, index);
        reader.Section = PatchSection(index);
        if (!reader.HasSection()) {
            report.Missing.push_back(index);
            continue;
        }
        const bool whole = ReadPatch(reader, patch, index, report);
        if (!whole || reader.UnendedSection().compare(reader.Section, Qt::CaseInsensitive) == 0)
            report.Cut.push_back(index);
    }
    // A bank that is not there yet is new, not cut.
    return exists ? report : XReadReport{};
}

void XSynthesizer::SaveBank() {
    UseDotDecimal();
    TPatchFile file;
    file.Section = QStringLiteral("Engine");
    file.WriteStringValue(QStringLiteral("Version"), QStringLiteral("0.9.0"));
    for (int index = 0; index < PatchCount; ++index) {
        const XPatch& patch = Patches[index];
        file.Section = PatchSection(index);
        for (const XBankKey& key : BankKeys()) {
            if (key.Byte < 0)
                file.WriteStringValue(key.Key, OneLine(patch.Name));
            else
                file.WriteByteValue(key.Key, patch.Data.at(key.Byte));
        }
    }
    file.Save(PatchFile);
}
