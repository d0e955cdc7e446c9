// The look-and-feel reader and the key-value file under it, on any file contents. Reading never
// fails, the scale is always one the sizes can use, and the text that the file writes settles:
// written again after one read, it stays the same. (A first read may still drop control
// characters that the stripping of keys and values exposed at a line's ends.)

#include "FuzzInput.h"
#include "model/XSynthesizer.h"
#include "interface/services/LookSettings.h"
#include "util/TPatchFile.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The synthesizer asks the application object for the program's folder.
    new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const bool withSynthesizer = input.Byte() & 1;
    TPatchFile file = TPatchFile::FromText(input.Rest());

    const QByteArray settled = TPatchFile::FromText(file.Text()).Text();
    FuzzCheck(TPatchFile::FromText(settled).Text() == settled,
              "a written key-value file reads back as it was written");

    LookSettings = TLookSettings{};
    XSynthesizer synthesizer;
    ReadLookSettings(withSynthesizer ? &synthesizer : nullptr, file);
    FuzzCheck(LookSettings.Scale >= 10, "the scale is corrected to at least 10 percent");
    FuzzCheck(!synthesizer.ExternalControl, "external control stays off");
    FuzzCheck(LookSettings.ColumnWidth >= 0 && LookSettings.HalfColumnWidth >= 0 &&
                  LookSettings.QuarterColumnWidth >= 0,
              "column widths are not negative");
    return 0;
}
