// The import loop of System Exclusive files on any bytes. Every message that ends with F7h is
// taken, skipped or stops the import, and only a stop carries an error text.

#include "FuzzInput.h"
#include "editor/model/SysExFile.h"
#include "editor/model/XSynthesizer.h"

#include <QCoreApplication>
#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
    // The synthesizer asks the application object for the program's folder.
    new QCoreApplication(*Argc, *Argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput Input(Data, Size);
    const int CurrentIndex = Input.Byte() % PatchCount;
    const QByteArray Bytes = Input.Rest();

    XSynthesizer Synthesizer;
    const XImportResult Result = ImportSysEx(Synthesizer, Bytes, CurrentIndex);

    const auto Messages = static_cast<int>(std::count(Bytes.begin(), Bytes.end(), '\xF7'));
    const int Seen = Result.Imported + Result.Skipped + (Result.Stopped ? 1 : 0);
    FuzzCheck(Result.Stopped ? Seen <= Messages : Seen == Messages,
              "every finished message is imported, skipped or stops the import");
    FuzzCheck(Result.Stopped == !Result.ErrorText.isEmpty(), "only a stop has an error text");
    FuzzCheck(!Synthesizer.Multi->Modified, "the import leaves Modified to its caller");
    return 0;
}
