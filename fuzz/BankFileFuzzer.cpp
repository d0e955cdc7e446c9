// The bank-file reader on any file contents. A file with content but no bank section is refused
// before any patch changes; every other file loads with every byte in its row's range, and a
// loaded bank survives a save and a second load whole: its bytes at once, its names once the
// writer has made them one line each.

#include "FuzzInput.h"
#include "model/ParameterTable.h"
#include "model/XSynthesizer.h"
#include "util/FileBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

// On tmpfs when there is one, since every save of a bank waits for the disk.
QString BankPath(const QString& name) {
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/corvanel-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/corvanel-fuzz-XXXXXX"));
    return folder.filePath(name);
}

XReadReport Load(XSynthesizer& synthesizer, const QString& path) {
    synthesizer.PatchFile = path;
    return synthesizer.LoadBank();
}

bool InRange(const XPatch& patch) {
    for (int byte = 0; byte < PatchByteCount; ++byte) {
        if (patch.Data[byte] < BankKeyOfByte(byte).Min ||
            patch.Data[byte] > BankKeyOfByte(byte).Max)
            return false;
    }
    return true;
}

bool SameBytes(const XPatch& a, const XPatch& b) {
    return a.Data == b.Data;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The synthesizer asks the application object for the program's folder.
    new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const QString path = BankPath(QStringLiteral("bank.cvb"));
    WriteFileBytes(path, input.Rest());

    XSynthesizer loaded;
    try {
        Load(loaded, path);
    } catch (const std::runtime_error&) {
        const XSynthesizer untouched;
        for (int index = 0; index < PatchCount; ++index)
            FuzzCheck(SameBytes(loaded.Patches[index], untouched.Patches[index]) &&
                          loaded.Patches[index].Name == untouched.Patches[index].Name,
                      "a refused file changes no patch");
        return 0;
    }
    loaded.PatchFile = BankPath(QStringLiteral("saved.cvb"));
    loaded.SaveBank();
    XSynthesizer reloaded;
    FuzzCheck(Load(reloaded, loaded.PatchFile).Empty(), "a saved bank reads back whole");
    reloaded.PatchFile = BankPath(QStringLiteral("saved-again.cvb"));
    reloaded.SaveBank();
    XSynthesizer again;
    Load(again, reloaded.PatchFile);

    for (int index = 0; index < PatchCount; ++index) {
        FuzzCheck(InRange(loaded.Patches[index]), "every byte read lies in its row's range");
        FuzzCheck(SameBytes(loaded.Patches[index], reloaded.Patches[index]),
                  "a saved bank reads back with the same bytes");
        FuzzCheck(SameBytes(reloaded.Patches[index], again.Patches[index]),
                  "a bank saved twice reads back with the same bytes");
        FuzzCheck(reloaded.Patches[index].Name == again.Patches[index].Name,
                  "a name that has been saved once reads back unchanged");
    }
    return 0;
}
