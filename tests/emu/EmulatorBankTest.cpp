#include "EmulatorRig.h"
#include "model/SoundDump.h"
#include "model/SysExFile.h"
#include "util/FileBytes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::vector<std::uint8_t> BytesOf(const XPatch& patch) {
    return {patch.Data.begin(), patch.Data.end()};
}

} // namespace

TEST(EmuBank, StartsFromABankFileWithA1InTheEditBuffer) {
    QTemporaryDir folder;
    XSynthesizer source;
    source.Patches[0].Registration() = 42;
    source.Patches[7].Reverb() = 17;
    source.Patches[7].Name = "Warm Pad";
    source.PatchFile = folder.filePath("start.cvb");
    source.SaveBank();

    EmulatorRig rig;
    rig.Emulator.LoadBank(source.PatchFile);
    EXPECT_EQ(rig.Emulator.Memory(7).Reverb(), 17);
    EXPECT_EQ(rig.Emulator.Memory(7).Name, "Warm Pad");
    EXPECT_EQ(rig.Emulator.EditBuffer().Registration(), 42);
}

TEST(EmuBank, SavesWhatItReceivedInEitherFormat) {
    QTemporaryDir folder;
    EmulatorRig rig({.DeviceID = 3});
    XPatch sent;
    ResetPatch(sent, 11);
    sent.Phaser() = 77;
    rig.Receive(BuildDump(sent, 11, 3));
    rig.Receive({0xB0, 70, 55}); // the edit buffer is not a memory and is not saved

    rig.Emulator.SaveBank(folder.filePath("out.cvb"));
    XSynthesizer fromBankFile;
    fromBankFile.PatchFile = folder.filePath("out.cvb");
    fromBankFile.LoadBank();
    EXPECT_EQ(BytesOf(fromBankFile.Patches[11]), BytesOf(sent));
    EXPECT_EQ(fromBankFile.Patches[0].Registration(), 0);

    rig.Emulator.SaveBank(folder.filePath("out.syx"));
    const QByteArray dumps = ReadFileBytes(folder.filePath("out.syx"));
    ASSERT_EQ(dumps.size(), DumpSize * PatchCount);
    EXPECT_EQ(static_cast<std::uint8_t>(dumps[3]), 3); // written with its own device number
    XSynthesizer fromSysEx;
    EXPECT_EQ(ImportSysEx(fromSysEx, dumps, 0).Imported, PatchCount);
    EXPECT_EQ(BytesOf(fromSysEx.Patches[11]), BytesOf(sent));
}

TEST(EmuBank, UnusableBankFilesRaiseAndLeaveTheMemoriesAlone) {
    QTemporaryDir folder;
    XPatch changed;
    ResetPatch(changed, 1);
    changed.Phaser() = 9;
    XMessage dumps = BuildDump(changed, 1, 0);
    XMessage broken = BuildDump(changed, 2, 0);
    broken[30] ^= 0x01;
    dumps.insert(dumps.end(), broken.begin(), broken.end());
    WriteFileBytes(folder.filePath("broken.syx"),
                   QByteArray(reinterpret_cast<const char*>(dumps.data()), dumps.size()));

    for (const char* name : {"missing.cvb", "broken.syx", "bank.txt"}) {
        EmulatorRig rig;
        EXPECT_THROW(rig.Emulator.LoadBank(folder.filePath(name)), std::runtime_error) << name;
        EXPECT_EQ(rig.Emulator.Memory(1).Phaser(), 0) << name;
    }
}
