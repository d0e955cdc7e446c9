// The look-and-feel reader and the key-value file under it, on any file contents. Reading never
// fails, the scale is always one the sizes can use, and the text that the file writes settles:
// written again after one read, it stays the same. (A first read may still drop control
// characters that the stripping of keys and values exposed at a line's ends.)

#include "FuzzInput.h"
#include "interface/services/LookSettings.h"
#include "util/TPatchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const bool withFlags = input.Byte() & 1;
    TPatchFile file = TPatchFile::FromText(input.Rest());

    const QByteArray settled = TPatchFile::FromText(file.Text()).Text();
    FuzzCheck(TPatchFile::FromText(settled).Text() == settled,
              "a written key-value file reads back as it was written");

    LookSettings = TLookSettings{};
    TModelFlags flags;
    ReadLookSettings(file, withFlags ? &flags : nullptr);
    FuzzCheck(LookSettings.Scale >= 10, "the scale is corrected to at least 10 percent");
    FuzzCheck(!flags.ExternalControl, "external control stays off");
    FuzzCheck(LookSettings.ColumnWidth >= 0 && LookSettings.HalfColumnWidth >= 0 &&
                  LookSettings.QuarterColumnWidth >= 0,
              "column widths are not negative");
    return 0;
}
