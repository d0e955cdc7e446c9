// The bank-file reader on any file contents. Loading never fails on what a file holds, and a
// loaded bank survives a save and a second load: its bytes at once, its names once the writer
// has made them one line each.

#include "FuzzInput.h"
#include "editor/model/XSynthesizer.h"
#include "util/FileBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

// On tmpfs when there is one, since every save of a bank waits for the disk.
QString BankPath(const QString& Name) {
    static QTemporaryDir Folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/corvanel-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/corvanel-fuzz-XXXXXX"));
    return Folder.filePath(Name);
}

void Load(XSynthesizer& Synthesizer, const QString& Path) {
    Synthesizer.PatchFile = Path;
    Synthesizer.LoadBank();
}

bool SameBytes(const XPatch& A, const XPatch& B) {
    return std::equal(A.Bytes(), A.Bytes() + PatchByteCount, B.Bytes());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
    // The synthesizer asks the application object for the program's folder.
    new QCoreApplication(*Argc, *Argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput Input(Data, Size);
    const QString Path = BankPath(QStringLiteral("bank.cvb"));
    WriteFileBytes(Path, Input.Rest());

    XSynthesizer Loaded;
    Load(Loaded, Path);
    Loaded.PatchFile = BankPath(QStringLiteral("saved.cvb"));
    Loaded.SaveBank();
    XSynthesizer Reloaded;
    Load(Reloaded, Loaded.PatchFile);
    Reloaded.PatchFile = BankPath(QStringLiteral("saved-again.cvb"));
    Reloaded.SaveBank();
    XSynthesizer Again;
    Load(Again, Reloaded.PatchFile);

    for (int Index = 0; Index < PatchCount; ++Index) {
        FuzzCheck(SameBytes(Loaded.Patches[Index], Reloaded.Patches[Index]),
                  "a saved bank reads back with the same bytes");
        FuzzCheck(SameBytes(Reloaded.Patches[Index], Again.Patches[Index]),
                  "a bank saved twice reads back with the same bytes");
        FuzzCheck(Reloaded.Patches[Index].Name == Again.Patches[Index].Name,
                  "a name that has been saved once reads back unchanged");
    }
    return 0;
}
