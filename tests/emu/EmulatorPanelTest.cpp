#include "EmulatorRig.h"
#include "editor/model/SoundDump.h"

#include <gtest/gtest.h>

TEST(EmuPanel, CommandsSendOnTheChannelAndActOnTheEditBuffer) {
    EmulatorRig Rig({.Channel = 2, .DeviceID = 6});
    Rig.Emulator.PanelCommand("cc Registration 99");
    Rig.Emulator.PanelCommand("  CC 74   2 ");
    EXPECT_EQ(Rig.Emulator.EditBuffer().Registration, 99);
    EXPECT_EQ(Rig.Emulator.EditBuffer().Ensemble, 2);
    const XMessage EditedDump = BuildDump(Rig.Emulator.EditBuffer(), EditBufferNumber, 6);
    Rig.Emulator.PanelCommand("dump edit");
    Rig.Emulator.PanelCommand("program b2");
    EXPECT_EQ(Rig.Emulator.EditBuffer().Registration, Rig.Emulator.Memory(5).Registration);
    Rig.Emulator.PanelCommand("dump C4");
    Rig.Emulator.PanelCommand("program 12");

    const std::vector<XMessage> Expected = {
        {0xB2, 70, 99},
        {0xB2, 74, 2},
        EditedDump,
        {0xC2, 5},
        BuildDump(Rig.Emulator.Memory(11), 11, 6),
        {0xC2, 12},
    };
    EXPECT_EQ(Rig.Sent, Expected);
    EXPECT_EQ(Rig.Lines,
              QStringList({"sent CC 70 Registration 99", "sent CC 74 Ensemble 2 (Chorus)",
                           "sent dump of Edit Buffer", "sent program B2, loaded into Edit Buffer",
                           "sent dump of C4", "sent program 12"}));
}

TEST(EmuPanel, LinesItCannotReadSendNothingAndSayWhy) {
    struct Case {
        const char* Line;
        const char* Starts;
    };
    const Case Cases[] = {
        {"cc 128 1", "cc takes"},        {"cc Registration 128", "cc takes"},
        {"cc Volume 3", "cc takes"},     {"cc 70", "cc takes"},
        {"program D1", "program takes"}, {"program edit", "program takes"},
        {"dump", "dump takes"},          {"dump 3", "dump takes"},
        {"show X", "show takes"},        {"twiddle 3", "unknown command 'twiddle'"},
    };
    for (const Case& Each : Cases) {
        EmulatorRig Rig;
        Rig.Emulator.PanelCommand(Each.Line);
        EXPECT_TRUE(Rig.Sent.empty()) << Each.Line;
        EXPECT_TRUE(Rig.LastLine().startsWith(Each.Starts))
            << Each.Line << ": " << Rig.LastLine().toStdString();
    }
}

TEST(EmuPanel, ShowAndHelpPrintWithoutSending) {
    EmulatorRig Rig;
    Rig.Emulator.PanelCommand("");
    EXPECT_TRUE(Rig.Lines.isEmpty());
    Rig.Receive({0xB0, 94, 33});
    Rig.Emulator.PanelCommand("show");
    EXPECT_TRUE(Rig.LastLine().startsWith("Edit Buffer: Registration 0, Octave 0, Ensemble 1, "))
        << Rig.LastLine().toStdString();
    EXPECT_TRUE(Rig.LastLine().endsWith(", Reverb 33")) << Rig.LastLine().toStdString();
    Rig.Emulator.PanelCommand("show a1");
    EXPECT_TRUE(Rig.LastLine().endsWith(", Reverb 0")) << Rig.LastLine().toStdString();
    Rig.Emulator.PanelCommand("help");
    EXPECT_GE(Rig.Lines.size(), 6);
    EXPECT_TRUE(Rig.Sent.empty());
}
