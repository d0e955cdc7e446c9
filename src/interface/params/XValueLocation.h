#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <variant>

// Storage width of a value inside the record.
inline constexpr std::uint8_t ValueTypeInt32 = 2; // 32-bit signed
inline constexpr std::uint8_t ValueTypeByte = 3;  // one unsigned byte

// The two types a binder's value may have in a record.
template <typename Value>
concept StoredValueType = std::same_as<Value, std::uint8_t> || std::same_as<Value, std::int32_t>;

// A field of type Value that a row builder binds, or none (nullptr). Made only from a reference
// to a field of exactly that type, so a builder for 32-bit values refuses a byte at compile time.
template <StoredValueType Value> class XValueRef {
public:
    constexpr XValueRef(std::nullptr_t) {}
    constexpr XValueRef(Value& value) : Target(&value) {}

    constexpr Value* Field() const { return Target; }

private:
    Value* Target = nullptr;
};

// Where a binder's value lives: a byte or a 32-bit integer of a record, or nowhere. The width
// comes from the field's type and is kept also when there is no field, so reading and storing
// never reach beyond the field. Without a field reading yields 0 and storing touches nothing.
class XValueLocation {
public:
    // No field, 32-bit: what a binder holds before a row builder binds it.
    constexpr XValueLocation() = default;
    template <StoredValueType Value>
    constexpr XValueLocation(XValueRef<Value> value) : Target(value.Field()) {}
    constexpr XValueLocation(std::uint8_t& value) : Target(&value) {}
    constexpr XValueLocation(std::int32_t& value) : Target(&value) {}

    // ValueTypeByte or ValueTypeInt32.
    std::uint8_t ValueType() const;
    // Bytes the field takes: 1 or 4.
    std::size_t Width() const;
    bool Empty() const;
    std::int32_t Read() const;
    // A byte keeps the low eight bits of Value.
    void Store(std::int32_t value) const;
    // The field's first byte, or nullptr; for measuring where the field sits in its record.
    const std::byte* Address() const;

private:
    std::variant<std::int32_t*, std::uint8_t*> Target;
};
