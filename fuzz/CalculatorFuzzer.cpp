// The calculator engine fed with any keys: typed characters, the OK and Cancel buttons, Escape
// and pastes. The display always shows something, the waiting operands and the typed number
// stay within their limits, and the calculator closes at most once.

#include "FuzzInput.h"
#include "calculator/XCalcEngine.h"

namespace {

// Input bytes from here on press a button instead of typing a character.
enum : std::uint8_t {
    RefreshKey = 0xF0,
    ClearKey,
    OkDownKey,
    OkClickKey,
    CancelKey,
    EscapeKey,
    PasteKey, // followed by the length and the bytes of the pasted text
};

void Press(XCalcEngine& engine, std::uint8_t key, TFuzzInput& input) {
    switch (key) {
    case RefreshKey:
        engine.Refresh();
        break;
    case ClearKey:
        engine.Clear();
        break;
    case OkDownKey:
        engine.OkDown();
        break;
    case OkClickKey:
        engine.OkClick();
        break;
    case CancelKey:
        engine.CancelClick();
        break;
    case EscapeKey:
        engine.Escape();
        break;
    case PasteKey:
        engine.Paste(QString::fromLatin1(input.Bytes(input.Byte() % 40)));
        break;
    default:
        engine.HandleChar(QChar(key));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const auto start = static_cast<std::int16_t>(input.Word());
    XCalcEngine engine(start / 8.0);
    int closes = 0;
    engine.OnClose = [&closes](bool) { ++closes; };
    engine.OnLight = [](const QString&) {};
    engine.Refresh();
    while (input.Left() > 0) {
        Press(engine, input.Byte(), input);
        FuzzCheck(!engine.DisplayText().isEmpty(), "the display shows something");
        FuzzCheck(engine.Depth() <= XCalcEngine::MaxOperands, "at most 16 operands wait");
        FuzzCheck(engine.State().Entry.size() <= XCalcEngine::MaxEntryLength + 2,
                  "the typed number stays within its length");
        FuzzCheck(closes <= 1, "the calculator closes at most once");
    }
    return 0;
}
