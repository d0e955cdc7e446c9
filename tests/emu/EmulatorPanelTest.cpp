/*
 * Gives the emulator the text commands of its front panel and checks three results: the messages
 * sent, the trace lines and the edit buffer. PanelCommand takes one line at a time. A line that it
 * cannot read sends nothing and leaves a trace line that says why, while show and help only print.
 */
#include "EmulatorRig.h"
#include "model/SoundDump.h"

#include <gtest/gtest.h>

TEST(EmuPanel, CommandsSendOnTheChannelAndActOnTheEditBuffer) {
    EmulatorRig rig({.Channel = 2, .DeviceID = 6});
    rig.Emulator.PanelCommand("cc Registration 99");
    // A controller may be given by name or by number, and neither case nor extra blanks matter.
    rig.Emulator.PanelCommand("  CC 74   2 ");
    EXPECT_EQ(rig.Emulator.EditBuffer().Registration(), 99);
    EXPECT_EQ(rig.Emulator.EditBuffer().Ensemble(), 2);
    // Built now, because the program command below replaces the edit buffer with memory 5.
    const XMessage editedDump = BuildDump(rig.Emulator.EditBuffer(), EditBufferNumber, 6);
    rig.Emulator.PanelCommand("dump edit");
    rig.Emulator.PanelCommand("program b2");
    // B2 is the second slot of the second bank: 1 * 4 + 1 = 5.
    EXPECT_EQ(rig.Emulator.EditBuffer().Registration(), rig.Emulator.Memory(5).Registration());
    rig.Emulator.PanelCommand("dump C4");
    // Program 12 is past the last slot, C4, which is 11: the message goes out but the trace
    // reports no loading.
    rig.Emulator.PanelCommand("program 12");

    // The low four bits of the status byte are the channel: 0xB0 and 0xC0 become 0xB2 and 0xC2 on
    // channel 2.
    const std::vector<XMessage> expected = {
        {0xB2, 70, 99},
        {0xB2, 74, 2},
        editedDump,
        {0xC2, 5},
        BuildDump(rig.Emulator.Memory(11), 11, 6),
        {0xC2, 12},
    };
    EXPECT_EQ(rig.Sent, expected);
    EXPECT_EQ(rig.Lines,
              QStringList({"sent CC 70 Registration 99", "sent CC 74 Ensemble 2 (Chorus)",
                           "sent dump of Edit Buffer", "sent program B2, loaded into Edit Buffer",
                           "sent dump of C4", "sent program 12"}));
}

TEST(EmuPanel, LinesItCannotReadSendNothingAndSayWhy) {
    struct Case {
        const char* Line;
        const char* Starts;
    };
    // Data bytes end at 127, so 128 is refused both as controller and as value. A dump needs a
    // slot name or edit, although program also takes a plain number.
    const Case cases[] = {
        {"cc 128 1", "cc takes"},        {"cc Registration 128", "cc takes"},
        {"cc Volume 3", "cc takes"},     {"cc 70", "cc takes"},
        {"program D1", "program takes"}, {"program edit", "program takes"},
        {"dump", "dump takes"},          {"dump 3", "dump takes"},
        {"show X", "show takes"},        {"twiddle 3", "unknown command 'twiddle'"},
    };
    for (const Case& each : cases) {
        EmulatorRig rig;
        rig.Emulator.PanelCommand(each.Line);
        EXPECT_TRUE(rig.Sent.empty()) << each.Line;
        EXPECT_TRUE(rig.LastLine().startsWith(each.Starts))
            << each.Line << ": " << rig.LastLine().toStdString();
    }
}

TEST(EmuPanel, ShowAndHelpPrintWithoutSending) {
    EmulatorRig rig;
    rig.Emulator.PanelCommand("");
    EXPECT_TRUE(rig.Lines.isEmpty());
    rig.Receive({0xB0, 94, 33});
    rig.Emulator.PanelCommand("show");
    EXPECT_TRUE(rig.LastLine().startsWith("Edit Buffer: Registration 0, Octave 0, Ensemble 1, "))
        << rig.LastLine().toStdString();
    EXPECT_TRUE(rig.LastLine().endsWith(", Reverb 33")) << rig.LastLine().toStdString();
    // The control change reached only the edit buffer, so memory A1 still has its Reverb of 0.
    rig.Emulator.PanelCommand("show a1");
    EXPECT_TRUE(rig.LastLine().endsWith(", Reverb 0")) << rig.LastLine().toStdString();
    rig.Emulator.PanelCommand("help");
    EXPECT_GE(rig.Lines.size(), 6);
    EXPECT_TRUE(rig.Sent.empty());
}
