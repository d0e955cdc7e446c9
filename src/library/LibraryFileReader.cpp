/*
 * Loads one bank file into a temporary synthesizer and copies its patches into a library record.
 * The suffix picks the path: .syx goes through ReadSysEx, anything else straight to ReadBank.
 * Failures end up as text in the record's Error, and for .syx files the patches found before the
 * failure are still delivered.
 */
#include "library/LibraryFileReader.h"

#include "model/BankFormat.h"
#include "model/XSynthesizer.h"

#include <QFileInfo>
#include <exception>

namespace {

// ImportSysEx gives every slot it fills the slot's name, so a slot left without a name was
// not in the file.
void ReadSysEx(XSynthesizer& bank, XLibraryFile& file) {
    for (XPatch& patch : bank.Patches)
        patch.Name.clear();
    const XImportResult result = ReadBank(bank, file.Path, 0);
    // A stopped import is reported without throwing, so the slots filled up to that point are
    // still collected.
    if (result.Stopped)
        file.Error = result.ErrorText;
    else if (result.Imported == 0)
        file.Error = QStringLiteral("No sound dump found.");
}

void CollectPatches(const XSynthesizer& bank, XLibraryFile& file, bool onlyNamed) {
    for (int slot = 0; slot < PatchCount; ++slot) {
        const XPatch& patch = bank.Patches[slot];
        if (onlyNamed && patch.Name.isEmpty())
            continue;
        file.Patches.push_back({file.Path, slot, patch.Name, PatchData(patch), {}, false});
    }
}

} // namespace

bool IsLibraryFileName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("cvb") || suffix == QLatin1String("syx");
}

XLibraryFile ReadLibraryFile(const QString& path) {
    XLibraryFile file;
    const QFileInfo info(path);
    file.Path = info.absoluteFilePath();
    // Size and time are taken before reading, so the record has them even when the read fails.
    file.Size = info.size();
    file.ModifiedMs = info.lastModified().toMSecsSinceEpoch();
    XSynthesizer bank;
    const bool sysEx = info.suffix().compare(QLatin1String("syx"), Qt::CaseInsensitive) == 0;
    try {
        if (sysEx)
            ReadSysEx(bank, file);
        else
            ReadBank(bank, file.Path, 0);
    } catch (const std::exception& error) {
        file.Error = QString::fromUtf8(error.what());
        // A failed .cvb read returns no patches, because its slots carry no mark of having been
        // filled. For .syx the cleared names tell filled slots from untouched ones, so collection
        // goes on.
        if (!sysEx)
            return file;
    }
    CollectPatches(bank, file, sysEx);
    return file;
}
