#pragma once

#include "model/XBankHistory.h"
#include "model/XPatch.h"

// What the transfers need of the window around them: the slot being edited, the save prompt
// before a receive, and the window's answer to what came in.
class ITransferView {
public:
    virtual ~ITransferView() = default;

    virtual int CurrentSlot() const = 0;
    virtual XPatch& CurrentSlotPatch() = 0;
    // Offers to save a modified bank; answers whether the receive may go ahead.
    virtual bool MayReplaceBank() = 0;
    // After a receive: the bank is marked modified when it differs from Before, and the
    // current patch is shown and sent to the edit buffer.
    virtual void ShowChangedBank(const XBank& before) = 0;
    // The memories First to End - 1 went to the synthesizer or came from it, as the bank holds
    // them now.
    virtual void MemoriesCarried(int first, int end) = 0;
    // The connection check took the Device ID of the device that answered.
    virtual void DeviceIdChanged() = 0;
};
