/*
 * Works on a field through the pointer type its variant holds, so reads, stores and sizes follow
 * the field's own width. With no field the variant still holds a typed null pointer, which keeps
 * the width known.
 */
#include "interface/params/XValueLocation.h"

#include <type_traits>

std::uint8_t XValueLocation::ValueType() const {
    return std::holds_alternative<std::uint8_t*>(Target) ? ValueTypeByte : ValueTypeInt32;
}

std::size_t XValueLocation::Width() const {
    return std::visit([](auto* value) { return sizeof(*value); }, Target);
}

bool XValueLocation::Empty() const {
    return std::visit([](auto* value) { return value == nullptr; }, Target);
}

std::int32_t XValueLocation::Read() const {
    return std::visit([](auto* value) { return value ? std::int32_t(*value) : 0; }, Target);
}

void XValueLocation::Store(std::int32_t value) const {
    std::visit(
        [value](auto* stored) {
            using Stored = std::remove_pointer_t<decltype(stored)>;
            // Narrowing to a byte wraps modulo 256: 300 is stored as 44, -1 as 255.
            if (stored)
                *stored = Stored(value);
        },
        Target);
}

const std::byte* XValueLocation::Address() const {
    return std::visit([](auto* value) { return reinterpret_cast<const std::byte*>(value); },
                      Target);
}
