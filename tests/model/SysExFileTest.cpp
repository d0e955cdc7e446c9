/*
 * Checks the way patches travel between a synthesizer's bank and SysEx data, in memory and through
 * a file. Dumps come from ExportBank, ExportPatch or the Dump helper, and the import cuts the data
 * into messages, stores the dumps it accepts and counts the rest as skipped. The fixture's
 * Synthesizer is the target, new for each test, so a tone that is still 0 means that nothing
 * reached that slot. A bad checksum ends the import early, while a foreign message does not.
 */
#include "model/SysExFile.h"

#include "model/SoundDump.h"
#include "model/XSynthesizer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

QByteArray Dump(const XPatch& patch, int number) {
    const std::vector<std::uint8_t> bytes = BuildDump(patch, number, 0);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), DumpSize);
}

XPatch PatchWithTone(std::uint8_t tone) {
    XPatch patch;
    ResetPatch(patch, 0);
    patch.Tone() = tone;
    return patch;
}

class SysExFileTest : public ::testing::Test {
protected:
    XImportResult Import(const QByteArray& data, int currentIndex = 0) {
        return ImportSysEx(Synthesizer, data, currentIndex);
    }
    std::uint8_t ToneOf(int index) const { return Synthesizer.Patches[index].Tone(); }

    XSynthesizer Synthesizer;
};

} // namespace

TEST_F(SysExFileTest, AnExportedBankImportsBackWithSlotNames) {
    XSynthesizer source;
    source.DeviceID = 9;
    for (int index = 0; index < PatchCount; ++index) {
        // The modulo keeps each byte within 0 to its own Max, and the step of 7 shifts the pattern
        // from slot to slot so that mixed-up slots show. Slot 3, byte 4 gives 3 * 7 + 4 = 25,
        // which becomes 1 where Max is 1.
        for (int byte = 0; byte < PatchByteCount; ++byte)
            source.Patches[index].Data[byte] =
                static_cast<std::uint8_t>((index * 7 + byte) % (BankKeyOfByte(byte).Max + 1));
        source.Patches[index].Name = QStringLiteral("Named");
    }
    const QByteArray bank = ExportBank(source);
    ASSERT_EQ(bank.size(), PatchCount * DumpSize);
    for (int index = 0; index < PatchCount; ++index) {
        EXPECT_EQ(bank[index * DumpSize + 3], 9);
        EXPECT_EQ(bank[index * DumpSize + DumpNumberOffset], index);
    }

    // The current slot 7 must make no difference here, because each dump of a bank carries its own
    // slot number.
    const XImportResult result = Import(bank, 7);
    EXPECT_FALSE(result.Stopped);
    EXPECT_EQ(result.Imported, PatchCount);
    for (int index = 0; index < PatchCount; ++index) {
        // A dump holds no name, so "Named" is lost on the way and the slot's default name takes
        // its place.
        EXPECT_EQ(Synthesizer.Patches[index].Name, SlotName(index));
        EXPECT_TRUE(Synthesizer.Patches[index].Data == source.Patches[index].Data) << index;
    }
    EXPECT_FALSE(Synthesizer.Modified);
}

TEST_F(SysExFileTest, EditBufferDumpsLandInTheCurrentSlotOthersInTheirOwn) {
    Synthesizer.Patches[5].Name = QStringLiteral("Renamed");
    XSynthesizer source;
    source.Patches[2].Tone() = 42;
    // A single exported patch is addressed to the edit buffer and no longer tells that it came
    // from slot 2. That is why it lands in the current slot 5 below and slot 2 stays at 0.
    const QByteArray patch = ExportPatch(source, 2);
    ASSERT_EQ(patch.size(), DumpSize);
    EXPECT_EQ(patch[DumpNumberOffset], EditBufferNumber);

    EXPECT_EQ(Import(patch + Dump(PatchWithTone(33), 3), 5).Imported, 2);
    EXPECT_EQ(ToneOf(5), 42);
    EXPECT_EQ(Synthesizer.Patches[5].Name, QStringLiteral("B2"));
    EXPECT_EQ(ToneOf(3), 33);
    EXPECT_EQ(ToneOf(2), 0);
}

TEST_F(SysExFileTest, ForeignMessagesAreSkippedButStrayBytesSpoilTheDumpTheyPrecede) {
    const QByteArray foreign = QByteArray::fromHex("F07E7F0601F7");
    struct Case {
        const char* Name;
        QByteArray Data;
        int Imported;
        int Skipped;
    };
    // A message runs up to its F7h. A stray byte in front therefore makes the dump one byte too
    // long, and the two are skipped as one message, while a tail without F7h counts neither as
    // imported nor as skipped. Number 12 is one past the last slot, C4, and 126 is not the edit
    // buffer's 127.
    const Case cases[] = {
        {"empty file", {}, 0, 0},
        {"foreign message first", foreign + Dump(PatchWithTone(1), 0), 1, 1},
        {"stray byte first", QByteArray(1, '\x45') + Dump(PatchWithTone(1), 0), 0, 1},
        {"dump without its F7h", Dump(PatchWithTone(1), 0).chopped(1), 0, 0},
        {"bytes after the last F7h", Dump(PatchWithTone(1), 0) + "\xF0\x3E", 1, 0},
        {"request", QByteArray::fromHex("F03E1900007FF7"), 0, 1},
        {"numbers with no slot", Dump(PatchWithTone(1), 12) + Dump(PatchWithTone(1), 126), 0, 2},
    };
    for (const Case& testCase : cases) {
        XSynthesizer fresh;
        const XImportResult result = ImportSysEx(fresh, testCase.Data, 0);
        EXPECT_FALSE(result.Stopped) << testCase.Name;
        EXPECT_EQ(result.Imported, testCase.Imported) << testCase.Name;
        EXPECT_EQ(result.Skipped, testCase.Skipped) << testCase.Name;
        EXPECT_EQ(fresh.Patches[0].Tone(), testCase.Imported > 0 ? 1 : 0) << testCase.Name;
    }
}

TEST_F(SysExFileTest, ABadChecksumStopsTheImportAndKeepsWhatCameBefore) {
    QByteArray bad = Dump(PatchWithTone(2), 6);
    // Flipping the lowest bit of byte 30, the checksum, guarantees a mismatch whatever its value
    // was.
    bad[30] = static_cast<char>(bad[30] ^ 1);
    const XImportResult result =
        Import(Dump(PatchWithTone(1), 0) + bad + Dump(PatchWithTone(3), 1));
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(result.ErrorText, QStringLiteral("Invalid Checksum: B3"));
    EXPECT_EQ(ToneOf(0), 1);
    EXPECT_EQ(ToneOf(6), 0);
    EXPECT_EQ(ToneOf(1), 0);
}

TEST_F(SysExFileTest, ACurrentSlotOutsideTheBankIsRefused) {
    for (int current : {-1, PatchCount})
        EXPECT_THROW(Import(ExportPatch(Synthesizer, 0), current), std::out_of_range);
}

TEST_F(SysExFileTest, AFileIsReadInPiecesWithoutLosingMessagesAcrossThem) {
    // The size includes the F0h and F7h. The two messages below take 70000 and 61056 bytes, so the
    // first dump starts at 131056, 16 bytes before the boundary at 131072.
    const auto foreign = [](qsizetype size) {
        return '\xF0' + QByteArray(size - 2, '\x11') + '\xF7';
    };
    XSynthesizer source;
    for (int index = 0; index < PatchCount; ++index)
        source.Patches[index].Tone() = static_cast<std::uint8_t>(index + 1);
    // The first foreign message spans the first 64 KiB boundary, the first dump the second.
    const QByteArray data = foreign(70000) + foreign(128 * 1024 - 70000 - 16) + ExportBank(source);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.syx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    // Closing writes out what is still buffered; the import opens the file by its path and would
    // otherwise miss the end.
    file.close();

    const XImportResult result = ImportSysExFile(Synthesizer, path, 0);
    EXPECT_EQ(result.Imported, PatchCount);
    EXPECT_EQ(result.Skipped, 2);
    for (int index = 0; index < PatchCount; ++index)
        EXPECT_EQ(ToneOf(index), index + 1);
}

TEST_F(SysExFileTest, AFileThatCannotBeReadRaisesAnErrorNamingIt) {
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("missing.syx"));
    try {
        ImportSysExFile(Synthesizer, missing, 0);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("missing.syx")));
    }
}
