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

void Press(XCalcEngine& Engine, std::uint8_t Key, TFuzzInput& Input) {
    switch (Key) {
    case RefreshKey:
        Engine.Refresh();
        break;
    case ClearKey:
        Engine.Clear();
        break;
    case OkDownKey:
        Engine.OkDown();
        break;
    case OkClickKey:
        Engine.OkClick();
        break;
    case CancelKey:
        Engine.CancelClick();
        break;
    case EscapeKey:
        Engine.Escape();
        break;
    case PasteKey:
        Engine.Paste(QString::fromLatin1(Input.Bytes(Input.Byte() % 40)));
        break;
    default:
        Engine.HandleChar(QChar(Key));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput Input(Data, Size);
    const auto Start = static_cast<std::int16_t>(Input.Word());
    XCalcEngine Engine(Start / 8.0);
    int Closes = 0;
    Engine.OnClose = [&Closes](bool) { ++Closes; };
    Engine.OnLight = [](const QString&) {};
    Engine.Refresh();
    while (Input.Left() > 0) {
        Press(Engine, Input.Byte(), Input);
        FuzzCheck(!Engine.DisplayText().isEmpty(), "the display shows something");
        FuzzCheck(Engine.Depth() <= XCalcEngine::MaxOperands, "at most 16 operands wait");
        FuzzCheck(Engine.State().Entry.size() <= XCalcEngine::MaxEntryLength + 2,
                  "the typed number stays within its length");
        FuzzCheck(Closes <= 1, "the calculator closes at most once");
    }
    return 0;
}
