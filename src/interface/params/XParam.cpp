#include "interface/params/XParam.h"

#include "editor/model/XMulti.h"
#include "editor/model/XSynthesizer.h"

std::int32_t ReadStoredValue(const std::uint8_t* Base, std::int32_t Offset,
                             std::uint8_t ValueType) {
    if (Offset < 0 || Base == nullptr)
        return 0;
    const std::uint8_t* Bytes = Base + Offset;
    if (ValueType == ValueTypeByte)
        return Bytes[0];
    const std::uint32_t Word = std::uint32_t(Bytes[0]) | std::uint32_t(Bytes[1]) << 8 |
                               std::uint32_t(Bytes[2]) << 16 | std::uint32_t(Bytes[3]) << 24;
    return std::int32_t(Word);
}

void StoreValue(std::uint8_t* Base, std::int32_t Offset, std::uint8_t ValueType,
                std::int32_t Value) {
    if (Offset < 0 || Base == nullptr)
        return;
    std::uint8_t* Bytes = Base + Offset;
    const auto Word = std::uint32_t(Value);
    Bytes[0] = std::uint8_t(Word);
    if (ValueType == ValueTypeByte)
        return;
    Bytes[1] = std::uint8_t(Word >> 8);
    Bytes[2] = std::uint8_t(Word >> 16);
    Bytes[3] = std::uint8_t(Word >> 24);
}

void MarkModified(XMulti* Multi, XSynthesizer* Synthesizer, bool NoModify) {
    if (NoModify)
        return;
    if (Multi != nullptr)
        Multi->Modified = true;
    if (Synthesizer != nullptr)
        Synthesizer->ModifiedChanged();
}

XParam::XParam(QObject* Owner) : QObject(Owner) {}
