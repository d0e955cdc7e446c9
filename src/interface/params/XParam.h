#pragma once

#include "interface/params/XValueLocation.h"

#include <QObject>
#include <cstdint>

class IModelHost;

// Every change request marks the bank, also one that sets the value already held; device
// settings opt out with NoModify.
void MarkModified(IModelHost* model, bool noModify);

// What the window needs to rebind a row to another record and to hand it an incoming control
// change, whatever kind of binder it is.
class IBinder {
public:
    virtual ~IBinder() = default;
    // Takes the value's place in another record (an empty one for a row without a value
    // location), empties the undo list and reads the value, so undo never crosses from one
    // record to another.
    virtual void Rebind(XValueLocation location) = 0;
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
    // The binder reads and stores its value here, in the width of the field's type.
    XValueLocation Location;
    std::int32_t ControllerNumber = 0;
    // Byte position of the field in the record the row builder measured it against; -1: the
    // binder has no value location and lives on OnRead and OnWrite alone.
    std::int32_t Offset = -1;
};
