#include "EmulatorRig.h"
#include "editor/model/SoundDump.h"
#include "editor/model/SysExFile.h"
#include "util/FileBytes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::vector<std::uint8_t> BytesOf(const XPatch& Patch) {
    return {Patch.Bytes(), Patch.Bytes() + PatchByteCount};
}

} // namespace

TEST(EmuBank, StartsFromABankFileWithA1InTheEditBuffer) {
    QTemporaryDir Folder;
    XSynthesizer Source;
    Source.Patches[0].Registration = 42;
    Source.Patches[7].Reverb = 17;
    Source.Patches[7].Name = "Warm Pad";
    Source.PatchFile = Folder.filePath("start.cvb");
    Source.SaveBank();

    EmulatorRig Rig;
    Rig.Emulator.LoadBank(Source.PatchFile);
    EXPECT_EQ(Rig.Emulator.Memory(7).Reverb, 17);
    EXPECT_EQ(Rig.Emulator.Memory(7).Name, "Warm Pad");
    EXPECT_EQ(Rig.Emulator.EditBuffer().Registration, 42);
}

TEST(EmuBank, SavesWhatItReceivedInEitherFormat) {
    QTemporaryDir Folder;
    EmulatorRig Rig({.DeviceID = 3});
    XPatch Sent;
    ResetPatch(Sent, 11);
    Sent.Phaser = 77;
    Rig.Receive(BuildDump(Sent, 11, 3));
    Rig.Receive({0xB0, 70, 55}); // the edit buffer is not a memory and is not saved

    Rig.Emulator.SaveBank(Folder.filePath("out.cvb"));
    XSynthesizer FromBankFile;
    FromBankFile.PatchFile = Folder.filePath("out.cvb");
    FromBankFile.LoadBank();
    EXPECT_EQ(BytesOf(FromBankFile.Patches[11]), BytesOf(Sent));
    EXPECT_EQ(FromBankFile.Patches[0].Registration, 0);

    Rig.Emulator.SaveBank(Folder.filePath("out.syx"));
    const QByteArray Dumps = ReadFileBytes(Folder.filePath("out.syx"));
    ASSERT_EQ(Dumps.size(), DumpSize * PatchCount);
    EXPECT_EQ(static_cast<std::uint8_t>(Dumps[3]), 3); // written with its own device number
    XSynthesizer FromSysEx;
    EXPECT_EQ(ImportSysEx(FromSysEx, Dumps, 0).Imported, PatchCount);
    EXPECT_EQ(BytesOf(FromSysEx.Patches[11]), BytesOf(Sent));
}

TEST(EmuBank, UnusableBankFilesRaiseAndLeaveTheMemoriesAlone) {
    QTemporaryDir Folder;
    XPatch Changed;
    ResetPatch(Changed, 1);
    Changed.Phaser = 9;
    XMessage Dumps = BuildDump(Changed, 1, 0);
    XMessage Broken = BuildDump(Changed, 2, 0);
    Broken[30] ^= 0x01;
    Dumps.insert(Dumps.end(), Broken.begin(), Broken.end());
    WriteFileBytes(Folder.filePath("broken.syx"),
                   QByteArray(reinterpret_cast<const char*>(Dumps.data()), Dumps.size()));

    for (const char* Name : {"missing.cvb", "broken.syx", "bank.txt"}) {
        EmulatorRig Rig;
        EXPECT_THROW(Rig.Emulator.LoadBank(Folder.filePath(Name)), std::runtime_error) << Name;
        EXPECT_EQ(Rig.Emulator.Memory(1).Phaser, 0) << Name;
    }
}
