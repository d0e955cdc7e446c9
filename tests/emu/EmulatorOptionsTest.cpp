#include "corvanel-emu/EmulatorOptions.h"

#include <gtest/gtest.h>

TEST(EmuOptions, ReadsEveryOption) {
    const XEmulatorOptions Options = ParseEmulatorArguments(
        {"--bank", "in.SYX", "--save", "out.cvb", "--channel", "16", "--device-id", "127",
         "--reply-delay", "300", "--silent", "--foreign", "--bad-checksum", "a1", "--bad-checksum",
         "edit", "--truncate", "C4", "--no-input"});
    EXPECT_EQ(Options.BankPath, "in.SYX");
    EXPECT_EQ(Options.SavePath, "out.cvb");
    EXPECT_EQ(Options.Settings.Channel, 15);
    EXPECT_EQ(Options.Settings.DeviceID, 127);
    EXPECT_EQ(Options.Settings.ReplyDelay, 300);
    EXPECT_TRUE(Options.Settings.Silent);
    EXPECT_TRUE(Options.Settings.Foreign);
    EXPECT_EQ(Options.Settings.BadChecksum, (std::set<int>{0, 127}));
    EXPECT_EQ(Options.Settings.Truncate, (std::set<int>{11}));
    EXPECT_FALSE(Options.ReadInput);

    const XEmulatorOptions Defaults = ParseEmulatorArguments({});
    EXPECT_EQ(Defaults.Settings.Channel, 0);
    EXPECT_TRUE(Defaults.ReadInput);
    EXPECT_TRUE(Defaults.BankPath.isEmpty());
}

TEST(EmuOptions, BadArgumentsRaiseOneLineThatNamesTheProblem) {
    struct Case {
        QStringList Arguments;
        const char* Text;
    };
    const Case Cases[] = {
        {{"--channel", "0"}, "--channel takes a number from 1 to 16, not '0'"},
        {{"--channel", "17"}, "--channel takes a number from 1 to 16, not '17'"},
        {{"--device-id", "x"}, "--device-id takes a number from 0 to 127, not 'x'"},
        {{"--reply-delay", "-1"}, "--reply-delay takes a number from 0 to 60000, not '-1'"},
        {{"--truncate", "D1"}, "--truncate takes a slot from A1 to C4 or 'edit', not 'D1'"},
        {{"--silent", "--bank"}, "--bank needs a value"},
        {{"--frobnicate"}, "unknown argument '--frobnicate' (see --help)"},
        {{"A1"}, "unknown argument 'A1' (see --help)"},
    };
    for (const Case& Each : Cases) {
        try {
            ParseEmulatorArguments(Each.Arguments);
            ADD_FAILURE() << Each.Text;
        } catch (const XUsageError& Error) {
            EXPECT_STREQ(Error.what(), Each.Text);
        }
    }
    EXPECT_THROW(ParseEmulatorArguments({"--save", "out.txt"}), XUsageError);
}
