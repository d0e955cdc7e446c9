#pragma once

#include <QString>
#include <cstdint>
#include <vector>

struct XBankKey;
struct XPatch;

// What a reader of a bank or System Exclusive file could not take from the file as it stands.
// A bank file may leave patches out or hold them in part (hand-edited, or cut short): those
// patches are read with default values. A value outside its row's range is clamped to the
// range, so that no patch byte can leave as a status byte. A System Exclusive file may end
// inside a dump, which is then not read. Empty when the file was read whole.
struct XReadReport {
    struct XClamped {
        int Slot = 0;
        QString Key;   // the bank file key of the value
        QString Value; // the value as the file holds it
        int Kept = 0;  // what was read instead
    };

    std::vector<int> Missing; // slots the bank file holds nothing of
    std::vector<int> Cut;     // slots it holds in part, or ends inside of
    // The first values clamped, in file order, and how many there were in all: a huge file of
    // bad dumps costs no memory for them.
    std::vector<XClamped> Clamped;
    std::size_t ClampedCount = 0;
    // The end of a System Exclusive file that is no whole message: what it was, in words.
    QString CutMessage;

    bool Empty() const {
        return Missing.empty() && Cut.empty() && ClampedCount == 0 && CutMessage.isEmpty();
    }
    // All of it as one line for the user: "Read with default values: C1 to C4 (not in the
    // file), B2 (cut short). Clamped to the range: A1 Strings.Registration=999 to 127."
    QString Text() const;
    // The same after the file's name, for a message box: "\"/home/bank.cvb\" was not read as
    // it stands. Read with default values: ..."
    QString TextFor(const QString& path) const;
};

// The value of Key that a reader keeps for the integer Value that the file holds as Text:
// Value when it lies in the key's range, else the nearer end of it, reported in Report.
std::uint8_t ClampedValue(const XBankKey& key, std::int64_t value, const QString& text, int slot,
                          XReadReport& report);

// Brings every byte of Patch (read from a dump into Slot) into its row's range, reporting each
// one it changes.
void ClampToRanges(XPatch& patch, int slot, XReadReport& report);
