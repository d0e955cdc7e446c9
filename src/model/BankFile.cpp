#include "model/ParameterTable.h"
#include "model/XSynthesizer.h"
#include "util/NumberText.h"
#include "util/TPatchFile.h"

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

} // namespace

void XSynthesizer::LoadBank() {
    UseDotDecimal();
    TPatchFile reader(PatchFile);
    for (int index = 0; index < PatchCount; ++index) {
        XPatch& patch = Patches[index];
        ResetPatch(patch, index);
        reader.Section = PatchSection(index);
        for (const XBankKey& key : BankKeys()) {
            if (key.Byte < 0)
                reader.ReadStringValue(key.Key, patch.Name);
            else
                reader.ReadByteValue(key.Key, patch.Bytes()[key.Byte]);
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
                file.WriteByteValue(key.Key, patch.Bytes()[key.Byte]);
        }
    }
    file.Save(PatchFile);
}
