/*
 * Checks a store in which a control change waits until a reader takes it, so that a newer value
 * can overwrite one not yet read. Place either fills in a note for the reader, overwrites the
 * value waiting under an earlier note, or reports that no cell is left; Take turns a note back
 * into its message and frees the cell. The early tests step through these outcomes on one thread,
 * and the last runs a writer against a reader, with the notes travelling through a ring.
 */
#include "midi/ControlChangeCells.h"
#include "midi/MidiMessageRing.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <vector>

namespace {

using Placed = ControlChangeCells::Placed;
using Note = ControlChangeCells::Note;
using Message = ControlChangeCells::Message;

} // namespace

TEST(ControlChangeCells, AValueGivenBeforeItsNoteIsTakenReplacesTheWaitingOne) {
    ControlChangeCells cells(8);
    Note first;
    Note unused;
    ASSERT_EQ(cells.Place(0xB0, 7, 1, first), Placed::NoteMade);
    EXPECT_EQ(cells.Place(0xB0, 7, 2, unused), Placed::Replaced);
    EXPECT_EQ(cells.Place(0xB0, 7, 3, unused), Placed::Replaced);
    EXPECT_EQ(cells.Take(first), (Message{0xB0, 7, 3}));
    EXPECT_EQ(cells.Take(first), std::nullopt);

    // Once taken, the next value needs a note of its own.
    Note second;
    ASSERT_EQ(cells.Place(0xB0, 7, 4, second), Placed::NoteMade);
    EXPECT_EQ(cells.Take(second), (Message{0xB0, 7, 4}));
}

TEST(ControlChangeCells, ChannelsAndControllersKeepCellsOfTheirOwn) {
    ControlChangeCells cells(8);
    std::vector<std::pair<Note, Message>> notes;
    for (const Message& message :
         {Message{0xB0, 7, 1}, Message{0xB1, 7, 2}, Message{0xB0, 8, 3}}) {
        Note note;
        ASSERT_EQ(cells.Place(message[0], message[1], message[2], note), Placed::NoteMade);
        notes.emplace_back(note, message);
    }
    for (const auto& [note, message] : notes)
        EXPECT_EQ(cells.Take(note), message);
}

// A message between two values of a controller keeps them apart: the later value must not
// overtake it.
TEST(ControlChangeCells, AnotherMessageClosesTheWaitingCells) {
    ControlChangeCells cells(8);
    Note before;
    Note after;
    ASSERT_EQ(cells.Place(0xB0, 7, 1, before), Placed::NoteMade);
    cells.Close();
    ASSERT_EQ(cells.Place(0xB0, 7, 2, after), Placed::NoteMade);
    EXPECT_EQ(cells.Take(before), (Message{0xB0, 7, 1}));
    EXPECT_EQ(cells.Take(after), (Message{0xB0, 7, 2}));
}

// A cell freed by the reader and given to another controller is no longer the first one's.
TEST(ControlChangeCells, AReusedCellIsNotReplacedByItsFormerController) {
    ControlChangeCells cells(1);
    Note note;
    ASSERT_EQ(cells.Place(0xB0, 7, 10, note), Placed::NoteMade);
    ASSERT_TRUE(cells.Take(note));
    Note other;
    ASSERT_EQ(cells.Place(0xB0, 8, 10, other), Placed::NoteMade);
    Note unused;
    // Controller 7 must not write into the cell it used before. That cell now waits for controller
    // 8, so there is none to give, and the take below must find 10, not 20.
    EXPECT_EQ(cells.Place(0xB0, 7, 20, unused), Placed::NoCell);
    EXPECT_EQ(cells.Take(other), (Message{0xB0, 8, 10}));
}

TEST(ControlChangeCells, ADroppedNoteFreesItsCell) {
    ControlChangeCells cells(1);
    Note note;
    ASSERT_EQ(cells.Place(0xB0, 7, 1, note), Placed::NoteMade);
    Note unused;
    EXPECT_EQ(cells.Place(0xB0, 9, 1, unused), Placed::NoCell);
    // Gives up the waiting value unread: the note then yields nothing, and the only cell can go to
    // controller 9, which was refused just before.
    cells.Drop(note);
    EXPECT_EQ(cells.Take(note), std::nullopt);
    EXPECT_EQ(cells.Place(0xB0, 9, 2, note), Placed::NoteMade);
}

// A writer sweeps three controllers upward through a ring, with another message now and then,
// while a reader takes the notes: whatever the interleaving, each controller's values arrive in
// the order given and end on the last one.
TEST(ControlChangeCells, ASweepThroughARingArrivesInOrderAndEndsOnItsLastValues) {
    MidiMessageRing ring(256);
    ControlChangeCells cells(256 / 8);
    constexpr int Steps = 20000;
    std::atomic<bool> written = false;
    std::thread writer([&] {
        for (int step = 0; step < Steps; ++step) {
            const auto number = std::uint8_t(step % 3);
            // Climbs from 0 at step 0 to 127 at step 19999 and never falls, so a sorted arrival is
            // the right check even though neighbouring steps often share a value.
            const auto value = std::uint8_t(step * 127 / (Steps - 1));
            if (step % 500 == 0) {
                // Values placed after this message must get new notes behind it in the ring;
                // without the Close they could slip into a cell whose note is already ahead of it.
                cells.Close();
                ASSERT_TRUE(ring.PushWaiting(std::vector<std::uint8_t>{0xC0, 1}, [] { return true; },
                                             std::chrono::microseconds(10)));
            }
            Note note;
            switch (cells.Place(0xB0, number, value, note)) {
            case Placed::Replaced:
                break;
            case Placed::NoteMade:
                // The final true marks the entry as a note, which tells the reader to go through
                // Take.
                ASSERT_TRUE(ring.PushWaiting(note, [] { return true; },
                                             std::chrono::microseconds(10), true));
                break;
            case Placed::NoCell:
                // With no cell free, the message itself goes into the ring unmarked. Closing first
                // makes later values queue behind it.
                cells.Close();
                ASSERT_TRUE(ring.PushWaiting(std::vector<std::uint8_t>{0xB0, number, value},
                                             [] { return true; }, std::chrono::microseconds(10)));
                break;
            }
        }
        written = true;
    });
    std::map<int, std::vector<int>> arrived;
    int programs = 0;
    std::vector<std::uint8_t> bytes;
    bool marked = false;
    const auto readAll = [&] {
        while (ring.Pop(bytes, marked)) {
            if (bytes[0] == 0xC0) {
                ++programs;
                continue;
            }
            if (!marked) {
                arrived[bytes[1]].push_back(bytes[2]);
                continue;
            }
            Note note;
            std::copy(bytes.begin(), bytes.end(), note.begin());
            if (const auto message = cells.Take(note))
                arrived[(*message)[1]].push_back((*message)[2]);
        }
    };
    while (!written)
        readAll();
    writer.join();
    // The writer may push its last entries after the loop's final read, so the rest is read once
    // the thread has ended.
    readAll();
    EXPECT_EQ(programs, Steps / 500);
    for (int number = 0; number < 3; ++number) {
        const std::vector<int>& values = arrived[number];
        ASSERT_FALSE(values.empty());
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << number;
        // The last step that belongs to this controller: for 0 it is 19999 - 19999 % 3 = 19998,
        // for 1 it is 19999, for 2 it is 19997. The final values expected are therefore 126, 127
        // and 126.
        const int lastStep = Steps - 1 - (Steps - 1 - number) % 3;
        EXPECT_EQ(values.back(), lastStep * 127 / (Steps - 1)) << number;
    }
}
