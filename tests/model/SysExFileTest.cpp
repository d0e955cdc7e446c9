#include "editor/model/SysExFile.h"

#include "editor/model/SoundDump.h"
#include "editor/model/XSynthesizer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

QByteArray Dump(const XPatch& Patch, int Number) {
    const std::vector<std::uint8_t> Bytes = BuildDump(Patch, Number, 0);
    return QByteArray(reinterpret_cast<const char*>(Bytes.data()), DumpSize);
}

XPatch PatchWithTone(std::uint8_t Tone) {
    XPatch Patch;
    ResetPatch(Patch, 0);
    Patch.Tone = Tone;
    return Patch;
}

class SysExFileTest : public ::testing::Test {
protected:
    XImportResult Import(const QByteArray& Data, int CurrentIndex = 0) {
        return ImportSysEx(Synthesizer, Data, CurrentIndex);
    }
    std::uint8_t ToneOf(int Index) const { return Synthesizer.Patches[Index].Tone; }

    XSynthesizer Synthesizer;
};

} // namespace

TEST_F(SysExFileTest, AnExportedBankImportsBackWithSlotNames) {
    XSynthesizer Source;
    Source.DeviceID = 9;
    for (int Index = 0; Index < PatchCount; ++Index) {
        for (int Byte = 0; Byte < PatchByteCount; ++Byte)
            Source.Patches[Index].Bytes()[Byte] = static_cast<std::uint8_t>(Index * 7 + Byte);
        Source.Patches[Index].Name = QStringLiteral("Named");
    }
    const QByteArray Bank = ExportBank(Source);
    ASSERT_EQ(Bank.size(), PatchCount * DumpSize);
    for (int Index = 0; Index < PatchCount; ++Index) {
        EXPECT_EQ(Bank[Index * DumpSize + 3], 9);
        EXPECT_EQ(Bank[Index * DumpSize + DumpNumberOffset], Index);
    }

    const XImportResult Result = Import(Bank, 7);
    EXPECT_FALSE(Result.Stopped);
    EXPECT_EQ(Result.Imported, PatchCount);
    for (int Index = 0; Index < PatchCount; ++Index) {
        EXPECT_EQ(Synthesizer.Patches[Index].Name, SlotName(Index));
        EXPECT_TRUE(std::equal(Synthesizer.Patches[Index].Bytes(),
                               Synthesizer.Patches[Index].Bytes() + PatchByteCount,
                               Source.Patches[Index].Bytes()))
            << Index;
    }
    EXPECT_FALSE(Synthesizer.Multi->Modified);
}

TEST_F(SysExFileTest, EditBufferDumpsLandInTheCurrentSlotOthersInTheirOwn) {
    Synthesizer.Patches[5].Name = QStringLiteral("Renamed");
    XSynthesizer Source;
    Source.Patches[2].Tone = 42;
    const QByteArray Patch = ExportPatch(Source, 2);
    ASSERT_EQ(Patch.size(), DumpSize);
    EXPECT_EQ(Patch[DumpNumberOffset], EditBufferNumber);

    EXPECT_EQ(Import(Patch + Dump(PatchWithTone(33), 3), 5).Imported, 2);
    EXPECT_EQ(ToneOf(5), 42);
    EXPECT_EQ(Synthesizer.Patches[5].Name, QStringLiteral("B2"));
    EXPECT_EQ(ToneOf(3), 33);
    EXPECT_EQ(ToneOf(2), 0);
}

TEST_F(SysExFileTest, ForeignMessagesAreSkippedButStrayBytesSpoilTheDumpTheyPrecede) {
    const QByteArray Foreign = QByteArray::fromHex("F07E7F0601F7");
    struct Case {
        const char* Name;
        QByteArray Data;
        int Imported;
        int Skipped;
    };
    const Case Cases[] = {
        {"empty file", {}, 0, 0},
        {"foreign message first", Foreign + Dump(PatchWithTone(1), 0), 1, 1},
        {"stray byte first", QByteArray(1, '\x45') + Dump(PatchWithTone(1), 0), 0, 1},
        {"dump without its F7h", Dump(PatchWithTone(1), 0).chopped(1), 0, 0},
        {"bytes after the last F7h", Dump(PatchWithTone(1), 0) + "\xF0\x3E", 1, 0},
        {"request", QByteArray::fromHex("F03E1900007FF7"), 0, 1},
        {"numbers with no slot", Dump(PatchWithTone(1), 12) + Dump(PatchWithTone(1), 126), 0, 2},
    };
    for (const Case& Case : Cases) {
        XSynthesizer Fresh;
        const XImportResult Result = ImportSysEx(Fresh, Case.Data, 0);
        EXPECT_FALSE(Result.Stopped) << Case.Name;
        EXPECT_EQ(Result.Imported, Case.Imported) << Case.Name;
        EXPECT_EQ(Result.Skipped, Case.Skipped) << Case.Name;
        EXPECT_EQ(Fresh.Patches[0].Tone, Case.Imported > 0 ? 1 : 0) << Case.Name;
    }
}

TEST_F(SysExFileTest, ABadChecksumStopsTheImportAndKeepsWhatCameBefore) {
    QByteArray Bad = Dump(PatchWithTone(2), 6);
    Bad[30] = static_cast<char>(Bad[30] ^ 1);
    const XImportResult Result =
        Import(Dump(PatchWithTone(1), 0) + Bad + Dump(PatchWithTone(3), 1));
    EXPECT_TRUE(Result.Stopped);
    EXPECT_EQ(Result.ErrorText, QStringLiteral("Invalid Checksum: B3"));
    EXPECT_EQ(ToneOf(0), 1);
    EXPECT_EQ(ToneOf(6), 0);
    EXPECT_EQ(ToneOf(1), 0);
}

TEST_F(SysExFileTest, ACurrentSlotOutsideTheBankIsRefused) {
    for (int Current : {-1, PatchCount})
        EXPECT_THROW(Import(ExportPatch(Synthesizer, 0), Current), std::out_of_range);
}

TEST_F(SysExFileTest, AFileIsReadInPiecesWithoutLosingMessagesAcrossThem) {
    const auto Foreign = [](qsizetype Size) {
        return '\xF0' + QByteArray(Size - 2, '\x11') + '\xF7';
    };
    XSynthesizer Source;
    for (int Index = 0; Index < PatchCount; ++Index)
        Source.Patches[Index].Tone = static_cast<std::uint8_t>(Index + 1);
    // The first foreign message spans the first 64 KiB boundary, the first dump the second.
    const QByteArray Data = Foreign(70000) + Foreign(128 * 1024 - 70000 - 16) + ExportBank(Source);
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("large.syx"));
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Data);
    File.close();

    const XImportResult Result = ImportSysExFile(Synthesizer, Path, 0);
    EXPECT_EQ(Result.Imported, PatchCount);
    EXPECT_EQ(Result.Skipped, 2);
    for (int Index = 0; Index < PatchCount; ++Index)
        EXPECT_EQ(ToneOf(Index), Index + 1);
}

TEST_F(SysExFileTest, AFileThatCannotBeReadRaisesAnErrorNamingIt) {
    QTemporaryDir Folder;
    const QString Missing = Folder.filePath(QStringLiteral("missing.syx"));
    try {
        ImportSysExFile(Synthesizer, Missing, 0);
        FAIL() << "no error";
    } catch (const std::runtime_error& Error) {
        EXPECT_TRUE(QString::fromUtf8(Error.what()).contains(QStringLiteral("missing.syx")));
    }
}
