#include "controllers/XControllerMap.h"

#include <algorithm>
#include <utility>

XControllerMapping* XControllerMap::Find(int channel, int number) {
    return const_cast<XControllerMapping*>(std::as_const(*this).Find(channel, number));
}

const XControllerMapping* XControllerMap::Find(int channel, int number) const {
    const auto found = std::ranges::find_if(Entries, [&](const XControllerMapping& entry) {
        return entry.Channel == channel && entry.Number == number;
    });
    return found == Entries.end() ? nullptr : &*found;
}

const XControllerMapping* XControllerMap::ForByte(int byte) const {
    const auto found = std::ranges::find(Entries, byte, &XControllerMapping::Byte);
    return found == Entries.end() ? nullptr : &*found;
}

XControllerMap::XLearnAnswer XControllerMap::Learn(int channel, int number, int byte,
                                                   XControllerMode mode) {
    const XParameterRow* row = TargetRow(byte);
    if (!row || channel < 0 || channel > 15 || !Learnable(number, *row))
        return {XLearnResult::Refused};
    if (const XControllerMapping* known = Find(channel, number); known && known->Byte != byte)
        return {XLearnResult::Taken, known->Byte};
    Assign({.Channel = channel, .Number = number, .Byte = byte, .Mode = mode});
    return {XLearnResult::Learned};
}

bool XControllerMap::Assign(const XControllerMapping& mapping) {
    const XParameterRow* row = TargetRow(mapping.Byte);
    if (!row || mapping.Channel < 0 || mapping.Channel > 15 || !Learnable(mapping.Number, *row))
        return false;
    std::erase_if(Entries, [&](const XControllerMapping& entry) {
        return entry.Byte == mapping.Byte ||
               (entry.Channel == mapping.Channel && entry.Number == mapping.Number);
    });
    Entries.push_back(mapping);
    return true;
}

void XControllerMap::SetMode(std::size_t index, XControllerMode mode) {
    if (index >= Entries.size())
        return;
    Entries[index].Mode = mode;
    Entries[index].Caught = false;
    Entries[index].LastPosition = -1;
}

void XControllerMap::RemoveAt(std::size_t index) {
    if (index < Entries.size())
        Entries.erase(Entries.begin() + std::ptrdiff_t(index));
}

void XControllerMap::Release() {
    for (XControllerMapping& entry : Entries)
        entry.Caught = false;
}
