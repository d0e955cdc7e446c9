#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

// The newest value of each control change that waits in an output's ring. A control change goes
// into the ring as a note naming a cell that holds its value; a later one of the same channel and
// controller, given while the reader has not yet taken that note, only changes the cell's value.
// So a sweep that changes one controller many times between two reads sends it once per read,
// with its newest value. Any other message put in the ring closes the open cells, so that no
// value overtakes a message given before it.
//
// One writer (the port's senders, one at a time) and one reader (the process callback); neither
// side allocates, waits or takes a lock.
class ControlChangeCells {
public:
    static constexpr std::size_t NoteSize = 4;
    using Note = std::array<std::uint8_t, NoteSize>;
    using Message = std::array<std::uint8_t, 3>;

    // At most 65,536 cells: a note names its cell in two bytes.
    explicit ControlChangeCells(std::size_t count);

    // Writer side.
    enum class Placed {
        // The value went into the cell of a note still in the ring: nothing more to put there.
        Replaced,
        // Note is to go into the ring; its cell holds the value.
        NoteMade,
        // Every cell waits in the ring: the message goes as it is.
        NoCell,
    };
    Placed Place(std::uint8_t status, std::uint8_t number, std::uint8_t value, Note& note);
    // The note of the last Place never reached the ring: its cell is free again.
    void Drop(const Note& note);
    // Another message follows in the ring: values given from now on go in new notes.
    void Close();

    // Reader side: the control change that a note stands for, once; nothing for a note whose cell
    // is already free.
    std::optional<Message> Take(const Note& note);

private:
    static constexpr std::uint8_t Waiting = 0x80;
    static constexpr int None = -1;
    struct XOpen {
        std::uint64_t Generation = 0;
        int Cell = None;
        std::uint8_t Held = 0; // the cell's content as the writer left it
    };
    static std::size_t Key(std::uint8_t status, std::uint8_t number);
    bool Replace(XOpen& open, std::uint8_t value);
    int FreeCell();

    const std::size_t Count;
    // 0 while free, Waiting | value while its note is in the ring.
    const std::unique_ptr<std::atomic<std::uint8_t>[]> Cells;
    // The writer's own: which channel and controller each cell was last given to, the open cell
    // of each channel and controller, and where the search for a free cell goes on.
    const std::unique_ptr<std::uint16_t[]> Owner;
    std::array<XOpen, 16 * 128> Open{};
    std::uint64_t Generation = 1;
    std::size_t Cursor = 0;
};
