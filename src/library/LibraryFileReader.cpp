#include "library/LibraryFileReader.h"

#include "model/BankFormat.h"
#include "model/XSynthesizer.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

namespace {

// The library shows an error beside its file's name, so the readers' texts say "the file"
// where they name it.
QString WithoutPath(QString error, const QString& path) {
    for (const QString& named : {QDir::toNativeSeparators(path), path}) {
        error.replace(QStringLiteral("file \"%1\"").arg(named), QStringLiteral("the file"));
        error.replace(QStringLiteral("\"%1\"").arg(named), QStringLiteral("the file"));
        if (error.startsWith(named + QStringLiteral(": ")))
            error.remove(0, named.size() + 2);
        error.replace(named, QStringLiteral("the file"));
    }
    if (!error.isEmpty())
        error[0] = error[0].toUpper();
    return error;
}

// ImportSysEx gives every slot it fills the slot's name, so a slot left without a name was
// not in the file.
// A file read in part (patches left out or cut, values clamped, a dump cut short) is listed
// with what it gave and says so.
void Warn(const XReadReport& report, XLibraryFile& file) {
    if (report.Empty())
        return;
    if (!file.Error.isEmpty())
        file.Error += QLatin1Char(' ');
    file.Error += report.Text();
}

void ReadSysEx(XSynthesizer& bank, XLibraryFile& file) {
    for (XPatch& patch : bank.Patches)
        patch.Name.clear();
    const XImportResult result = ReadBank(bank, file.Path, 0);
    if (result.Stopped)
        file.Error = WithoutPath(result.ErrorText, file.Path);
    else if (result.Imported == 0)
        file.Error = QStringLiteral("No sound dump found.");
    Warn(result.Report, file);
}

void CollectPatches(const XSynthesizer& bank, XLibraryFile& file, bool onlyNamed) {
    file.Patches.reserve(PatchCount);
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
    file.Size = info.size();
    file.ModifiedMs = info.lastModified().toMSecsSinceEpoch();
    XSynthesizer bank;
    const bool sysEx = info.suffix().compare(QLatin1String("syx"), Qt::CaseInsensitive) == 0;
    try {
        if (sysEx)
            ReadSysEx(bank, file);
        else
            Warn(ReadBank(bank, file.Path, 0).Report, file);
    } catch (const std::exception& error) {
        file.Error = WithoutPath(QString::fromUtf8(error.what()), file.Path);
        if (!sysEx)
            return file;
    }
    CollectPatches(bank, file, sysEx);
    return file;
}
