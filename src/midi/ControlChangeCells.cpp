/*
 * Passes values from writer to reader through one atomic byte per cell, nonzero while its note is
 * pending and zero when free. Place updates an open cell by compare-exchange, or claims a free one
 * and fills a note for the ring. Take empties the cell as it reads it. The remaining tables are
 * plain memory because only the writer uses them.
 */
#include "midi/ControlChangeCells.h"

ControlChangeCells::ControlChangeCells(std::size_t count)
    : Count(count), Cells(std::make_unique<std::atomic<std::uint8_t>[]>(count)),
      Owner(std::make_unique<std::uint16_t[]>(count)) {}

std::size_t ControlChangeCells::Key(std::uint8_t status, std::uint8_t number) {
    // Channel times 128 plus controller: status 0xB2 with number 7 gives 263.
    return std::size_t(status & 0x0F) << 7 | (number & 0x7F);
}

ControlChangeCells::Placed ControlChangeCells::Place(std::uint8_t status, std::uint8_t number,
                                                     std::uint8_t value, Note& note) {
    const std::size_t key = Key(status, number);
    XOpen& open = Open[key];
    if (open.Generation == Generation && open.Cell != None && Replace(open, value))
        return Placed::Replaced;
    const int cell = FreeCell();
    if (cell == None)
        return Placed::NoCell;
    // The cell's last owner may still name it as open; its note has been taken since.
    XOpen& previous = Open[Owner[std::size_t(cell)]];
    // Otherwise the old entry's Held could equal this cell's new byte, and a later Replace would
    // overwrite another controller's value.
    if (previous.Cell == cell)
        previous.Cell = None;
    Owner[std::size_t(cell)] = std::uint16_t(key);
    // The Waiting bit tells value 0, stored as 0x80, from a free cell.
    open = {Generation, cell, std::uint8_t(Waiting | (value & 0x7F))};
    Cells[std::size_t(cell)].store(open.Held, std::memory_order_release);
    note = {status, number, std::uint8_t(cell & 0xFF), std::uint8_t(cell >> 8)};
    return Placed::NoteMade;
}

// Fails once the reader has taken the note: the cell is free then, and the value needs a note of
// its own, which the reader meets in a later read.
bool ControlChangeCells::Replace(XOpen& open, std::uint8_t value) {
    std::uint8_t expected = open.Held;
    const auto wanted = std::uint8_t(Waiting | (value & 0x7F));
    if (!Cells[std::size_t(open.Cell)].compare_exchange_strong(expected, wanted,
                                                               std::memory_order_acq_rel)) {
        open.Cell = None;
        return false;
    }
    open.Held = wanted;
    return true;
}

int ControlChangeCells::FreeCell() {
    for (std::size_t step = 0; step < Count; ++step) {
        // Cursor may equal Count here; the remainder wraps it to 0.
        const std::size_t cell = (Cursor + step) % Count;
        if (Cells[cell].load(std::memory_order_acquire) == 0) {
            Cursor = cell + 1;
            return int(cell);
        }
    }
    return None;
}

void ControlChangeCells::Drop(const Note& note) {
    const std::size_t cell = note[2] | std::size_t(note[3]) << 8;
    Cells[cell].store(0, std::memory_order_release);
    XOpen& open = Open[Key(note[0], note[1])];
    if (open.Cell == int(cell))
        open.Cell = None;
}

void ControlChangeCells::Close() {
    // Entries of an older generation no longer count as open, so none has to be cleared.
    ++Generation;
}

std::optional<ControlChangeCells::Message> ControlChangeCells::Take(const Note& note) {
    const std::size_t cell = note[2] | std::size_t(note[3]) << 8;
    if (cell >= Count)
        return std::nullopt;
    // Reads and frees in one step: a concurrent Replace either lands first and its value is
    // returned, or it fails.
    const std::uint8_t held = Cells[cell].exchange(0, std::memory_order_acq_rel);
    if ((held & Waiting) == 0)
        return std::nullopt;
    return Message{note[0], note[1], std::uint8_t(held & 0x7F)};
}
