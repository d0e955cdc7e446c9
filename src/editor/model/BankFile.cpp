/*
 * Loads and saves the whole bank as a text file with one section for each patch. Both directions
 * walk the same BankKeys list, so a parameter added there is read and written alike, and a key's
 * Byte tells where its value lives in the patch.
 */
#include "editor/model/ParameterTable.h"
#include "editor/model/XSynthesizer.h"
#include "util/NumberText.h"
#include "util/TPatchFile.h"

namespace {

QString PatchSection(int Index) {
    return QStringLiteral("Patch") + ZeroPad(Index, 2);
}

// A line break inside a name would end its entry early and smuggle the rest in as entries of
// their own, so control characters are written as blanks.
QString OneLine(QString Name) {
    for (QChar& Character : Name) {
        if (Character.unicode() < 32)
            Character = QLatin1Char(' ');
    }
    return Name;
}

} // namespace

void XSynthesizer::LoadBank() {
    UseDotDecimal();
    TPatchFile Reader(PatchFile);
    for (int Index = 0; Index < PatchCount; ++Index) {
        XPatch& Patch = Patches[Index];
        // Each patch starts from its reset state, so the entries are read over that and not over
        // the bank loaded before.
        ResetPatch(Patch, Index);
        Reader.Section = PatchSection(Index);
        for (const XBankKey& Key : BankKeys()) {
            // A negative Byte marks the patch name, which must be caught before Byte is used as an
            // index.
            if (Key.Byte < 0)
                Reader.ReadStringValue(Key.Key, Patch.Name);
            else
                Reader.ReadByteValue(Key.Key, Patch.Bytes()[Key.Byte]);
        }
    }
}

void XSynthesizer::SaveBank() {
    UseDotDecimal();
    TPatchFile File;
    File.Section = QStringLiteral("Engine");
    File.WriteStringValue(QStringLiteral("Version"), QStringLiteral("0.9.0"));
    for (int Index = 0; Index < PatchCount; ++Index) {
        const XPatch& Patch = Patches[Index];
        File.Section = PatchSection(Index);
        for (const XBankKey& Key : BankKeys()) {
            if (Key.Byte < 0)
                File.WriteStringValue(Key.Key, OneLine(Patch.Name));
            else
                File.WriteByteValue(Key.Key, Patch.Bytes()[Key.Byte]);
        }
    }
    File.Save(PatchFile);
}
