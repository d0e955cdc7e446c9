// The look-and-feel reader and the key-value file under it, on any file contents. Reading never
// fails, the scale is always one the sizes can use, and the text that the file writes settles:
// written again after one read, it stays the same. (A first read may still drop control
// characters that the stripping of keys and values exposed at a line's ends.)

#include "FuzzInput.h"
#include "editor/model/XSynthesizer.h"
#include "interface/LookSettings.h"
#include "util/TPatchFile.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
    // The synthesizer asks the application object for the program's folder.
    new QCoreApplication(*Argc, *Argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput Input(Data, Size);
    const bool WithSynthesizer = Input.Byte() & 1;
    TPatchFile File = TPatchFile::FromText(Input.Rest());

    const QByteArray Settled = TPatchFile::FromText(File.Text()).Text();
    FuzzCheck(TPatchFile::FromText(Settled).Text() == Settled,
              "a written key-value file reads back as it was written");

    LookSettings = TLookSettings{};
    XSynthesizer Synthesizer;
    ReadLookSettings(WithSynthesizer ? &Synthesizer : nullptr, File);
    FuzzCheck(LookSettings.Scale >= 10, "the scale is corrected to at least 10 percent");
    FuzzCheck(!Synthesizer.ExternalControl, "external control stays off");
    FuzzCheck(LookSettings.ColumnWidth >= 0 && LookSettings.HalfColumnWidth >= 0 &&
                  LookSettings.QuarterColumnWidth >= 0,
              "column widths are not negative");
    return 0;
}
