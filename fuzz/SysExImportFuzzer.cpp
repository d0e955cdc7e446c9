// The import loop of System Exclusive files on any bytes. Every message that ends with F7h is
// taken, skipped or stops the import, only a stop carries an error text, and every byte taken
// lies in its row's range.

#include "FuzzInput.h"
#include "model/ParameterTable.h"
#include "model/SysExFile.h"
#include "model/XSynthesizer.h"

#include <QCoreApplication>
#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The synthesizer asks the application object for the program's folder.
    new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const int currentIndex = input.Byte() % PatchCount;
    const QByteArray bytes = input.Rest();

    XSynthesizer synthesizer;
    const XImportResult result = ImportSysEx(synthesizer, bytes, currentIndex);

    const auto messages = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\xF7'));
    const int seen = result.Imported + result.Skipped + (result.Stopped ? 1 : 0);
    FuzzCheck(result.Stopped ? seen <= messages : seen == messages,
              "every finished message is imported, skipped or stops the import");
    FuzzCheck(result.Stopped == !result.ErrorText.isEmpty(), "only a stop has an error text");
    FuzzCheck(!synthesizer.Modified, "the import leaves Modified to its caller");
    for (const XPatch& patch : synthesizer.Patches) {
        for (int byte = 0; byte < PatchByteCount; ++byte)
            FuzzCheck(patch.Data[byte] <= BankKeyOfByte(byte).Max, "every byte lies in its range");
    }
    return 0;
}
