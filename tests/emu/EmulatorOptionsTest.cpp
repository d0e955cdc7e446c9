/*
 * Checks how the emulator's command line becomes an XEmulatorOptions and how a bad one is refused.
 * ParseEmulatorArguments either returns the complete options or throws an XUsageError whose text
 * is the message for the user. Channels and slots are typed as people count them, from 1 and from
 * A1, and are stored counting from 0.
 */
#include "corvanel-emu/EmulatorOptions.h"

#include <gtest/gtest.h>

TEST(EmuOptions, ReadsEveryOption) {
    const XEmulatorOptions options = ParseEmulatorArguments(
        {"--bank", "in.SYX", "--save", "out.cvb", "--channel", "16", "--device-id", "127",
         "--reply-delay", "300", "--silent", "--foreign", "--bad-checksum", "a1", "--bad-checksum",
         "edit", "--truncate", "C4", "--no-input"});
    EXPECT_EQ(options.BankPath, "in.SYX");
    EXPECT_EQ(options.SavePath, "out.cvb");
    // Typed as 16, stored as 15.
    EXPECT_EQ(options.Settings.Channel, 15);
    EXPECT_EQ(options.Settings.DeviceID, 127);
    EXPECT_EQ(options.Settings.ReplyDelay, 300);
    EXPECT_TRUE(options.Settings.Silent);
    EXPECT_TRUE(options.Settings.Foreign);
    // A repeated option adds to the set: a1 gives 0 and edit gives 127. Slot names may be in lower
    // case.
    EXPECT_EQ(options.Settings.BadChecksum, (std::set<int>{0, 127}));
    // C is the third bank of four, so C4 is 2 * 4 + 3 = 11.
    EXPECT_EQ(options.Settings.Truncate, (std::set<int>{11}));
    EXPECT_FALSE(options.ReadInput);

    const XEmulatorOptions defaults = ParseEmulatorArguments({});
    EXPECT_EQ(defaults.Settings.Channel, 0);
    EXPECT_TRUE(defaults.ReadInput);
    EXPECT_TRUE(defaults.BankPath.isEmpty());
    EXPECT_FALSE(defaults.Version);
    EXPECT_TRUE(ParseEmulatorArguments({"--version"}).Version);
    EXPECT_TRUE(ParseEmulatorArguments({"--foreign-only"}).Settings.ForeignOnly);
}

TEST(EmuOptions, BadArgumentsRaiseOneLineThatNamesTheProblem) {
    struct Case {
        QStringList Arguments;
        const char* Text;
    };
    // Several values lie just outside their range: 0 and 17 around 1 to 16, and D1 right after C4.
    const Case cases[] = {
        {{"--channel", "0"}, "--channel takes a number from 1 to 16, not '0'"},
        {{"--channel", "17"}, "--channel takes a number from 1 to 16, not '17'"},
        {{"--device-id", "x"}, "--device-id takes a number from 0 to 127, not 'x'"},
        {{"--reply-delay", "-1"}, "--reply-delay takes a number from 0 to 60000, not '-1'"},
        {{"--truncate", "D1"}, "--truncate takes a slot from A1 to C4 or 'edit', not 'D1'"},
        {{"--silent", "--bank"}, "--bank needs a value"},
        {{"--frobnicate"}, "unknown argument '--frobnicate' (see --help)"},
        {{"A1"}, "unknown argument 'A1' (see --help)"},
    };
    for (const Case& each : cases) {
        try {
            ParseEmulatorArguments(each.Arguments);
            // Reached only when nothing was thrown; the loop then goes on to the next case.
            ADD_FAILURE() << each.Text;
        } catch (const XUsageError& error) {
            EXPECT_STREQ(error.what(), each.Text);
        }
    }
    // The name alone is refused here, by its ending: .cvb passes in the first test.
    EXPECT_THROW(ParseEmulatorArguments({"--save", "out.txt"}), XUsageError);
}
