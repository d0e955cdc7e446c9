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

} // namespace

void XSynthesizer::LoadBank() {
    UseDotDecimal();
    TPatchFile reader(PatchFile);
    CheckIsBank(reader, PatchFile);
    for (int index = 0; index < PatchCount; ++index) {
        XPatch& patch = Patches[index];
        ResetPatch(patch, index);
        reader.Section = PatchSection(index);
        for (const XBankKey& key : BankKeys()) {
            if (key.Byte < 0)
                reader.ReadStringValue(key.Key, patch.Name);
            else
                reader.ReadByteValue(key.Key, patch.Data.at(key.Byte));
        }
    }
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
