#pragma once

#include "controllers/XControllerMapping.h"

#include <cstddef>
#include <vector>

// The controllers of the thru input and the patch rows they move. A controller moves one row,
// and a row is moved by one controller at most.
class XControllerMap {
public:
    enum class XLearnResult {
        Learned,
        // The number is never learned, or not onto that row.
        Refused,
        // The controller moves another row already; nothing changed.
        Taken,
    };
    struct XLearnAnswer {
        XLearnResult Result = XLearnResult::Refused;
        // The row the controller moves when Taken.
        int TakenByte = -1;
    };

    const std::vector<XControllerMapping>& Mappings() const { return Entries; }
    bool Empty() const { return Entries.empty(); }
    // The mapping of the controller, or nullptr.
    XControllerMapping* Find(int channel, int number);
    const XControllerMapping* Find(int channel, int number) const;
    const XControllerMapping* ForByte(int byte) const;

    // Maps the controller onto the row of Byte, unless it is refused or moves another row; a
    // controller the row had before is let go.
    XLearnAnswer Learn(int channel, int number, int byte,
                       XControllerMode mode = XControllerMode::Absolute);
    // Maps the controller onto its row whatever it moved before: the controller's old row and
    // the row's old controller lose their mappings. Refused numbers are not mapped.
    bool Assign(const XControllerMapping& mapping);
    void SetMode(std::size_t index, XControllerMode mode);
    void RemoveAt(std::size_t index);
    void Clear() { Entries.clear(); }
    // Every pick-up has to catch its row again, after the rows changed all at once (another slot,
    // a received patch).
    void Release();

private:
    std::vector<XControllerMapping> Entries;
};
