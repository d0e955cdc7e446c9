#pragma once

#include <QObject>
#include <cstdint>

class IModelHost;

// Storage width of a value inside the record.
inline constexpr std::uint8_t ValueTypeInt32 = 2; // 32-bit signed, little-endian
inline constexpr std::uint8_t ValueTypeByte = 3;  // one unsigned byte

// The integer at Base + Offset in the width of ValueType; 0 when Offset is negative or there is
// no record, so a binder without a value location reads 0.
std::int32_t ReadStoredValue(const std::uint8_t* base, std::int32_t offset, std::uint8_t valueType);

// Stores Value at Base + Offset: all four bytes for type 2, the low byte for type 3. Touches no
// memory when Offset is negative or there is no record.
void StoreValue(std::uint8_t* base, std::int32_t offset, std::uint8_t valueType,
                std::int32_t value);

// Every change request marks the bank, also one that sets the value already held; device
// settings opt out with NoModify.
void MarkModified(IModelHost* model, bool noModify);

// What the window needs to rebind a row to another record and to hand it an incoming control
// change, whatever kind of binder it is.
class IBinder {
public:
    virtual ~IBinder() = default;
    // Sets Base, empties the undo list and reads the value, so undo never crosses from
    // one record to another.
    virtual void Rebind(std::uint8_t* base) = 0;
    // 0 means the binder takes no control changes.
    virtual std::int32_t GetControllerNumber() const = 0;
    // Stores and shows Data through the ordinary change entry point.
    virtual void ApplyControlChange(std::uint8_t data) = 0;
};

// Common part of the slider, list and text binders: a non-visual object owned by the window that
// knows where its value lives in the record.
class XParam : public QObject {
public:
    explicit XParam(QObject* owner);

    // Told of every modifying change; may be empty.
    IModelHost* Model = nullptr;
    std::uint8_t* Base = nullptr;
    std::int32_t ControllerNumber = 0;
    // -1: the binder has no value location and lives on OnRead and OnWrite alone.
    std::int32_t Offset = -1;
    std::int32_t GroupNumber = 0;
};
