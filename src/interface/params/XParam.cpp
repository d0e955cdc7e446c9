#include "interface/params/XParam.h"

#include "interface/params/IModelHost.h"

std::int32_t ReadStoredValue(const std::uint8_t* base, std::int32_t offset,
                             std::uint8_t valueType) {
    if (offset < 0 || base == nullptr)
        return 0;
    const std::uint8_t* bytes = base + offset;
    if (valueType == ValueTypeByte)
        return bytes[0];
    const std::uint32_t word = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                               std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    return std::int32_t(word);
}

void StoreValue(std::uint8_t* base, std::int32_t offset, std::uint8_t valueType,
                std::int32_t value) {
    if (offset < 0 || base == nullptr)
        return;
    std::uint8_t* bytes = base + offset;
    const auto word = std::uint32_t(value);
    bytes[0] = std::uint8_t(word);
    if (valueType == ValueTypeByte)
        return;
    bytes[1] = std::uint8_t(word >> 8);
    bytes[2] = std::uint8_t(word >> 16);
    bytes[3] = std::uint8_t(word >> 24);
}

void MarkModified(IModelHost* model, bool noModify) {
    if (noModify || model == nullptr)
        return;
    model->MarkModified();
}

XParam::XParam(QObject* owner) : QObject(owner) {}
