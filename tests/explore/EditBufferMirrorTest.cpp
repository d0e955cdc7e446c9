/*
 * Checks how the mirror turns edits of a patch into the least MIDI traffic for a remote edit
 * buffer. Know tells it what the buffer holds, Want what it should hold, and TakePlan gives the
 * difference as control changes or as one dump. Taking a plan counts it as sent, so Pending then
 * turns false unless something had to wait.
 */
#include "explore/core/XEditBufferMirror.h"

#include <gtest/gtest.h>

namespace {

XPatch FreshPatch() {
    XPatch patch;
    ResetPatch(patch, 0);
    return patch;
}

} // namespace

TEST(EditBufferMirror, PlansOneControlChangePerChangedRowOrOneDump) {
    struct Case {
        const char* What;
        std::vector<std::pair<int, int>> Bytes; // byte, new value
        std::vector<std::pair<int, int>> ControlChanges;
        bool Dump;
    };
    // Changes come out as controller and value: byte 1 goes to controller 71 and byte 5 to 72, in
    // that order although byte 5 is listed first. Byte 9 has no controller, so its case needs a
    // dump, which carries the change of byte 5 too.
    const Case cases[] = {
        {"nothing changed", {}, {}, false},
        {"a knob and a list", {{5, 70}, {1, 2}}, {{71, 2}, {72, 70}}, false},
        {"the switch", {{3, 0}}, {{75, 0}}, false},
        {"SplitKey has no control change", {{9, 40}, {5, 1}}, {}, true},
    };
    for (const Case& test : cases) {
        XEditBufferMirror mirror;
        const XPatch start = FreshPatch();
        mirror.Know(start);
        XPatch wanted = start;
        for (const auto& [byte, value] : test.Bytes)
            wanted.Data[std::size_t(byte)] = std::uint8_t(value);
        mirror.Want(wanted);
        EXPECT_EQ(mirror.Pending(), !test.Bytes.empty()) << test.What;
        const XEditBufferMirror::XSendPlan plan = mirror.TakePlan();
        EXPECT_EQ(plan.ControlChanges, test.ControlChanges) << test.What;
        EXPECT_EQ(plan.Dump, test.Dump) << test.What;
        EXPECT_FALSE(mirror.Pending());
    }
}

TEST(EditBufferMirror, ChangesWithinOnePlanLeaveOnceAndAnUnknownBufferGetsADump) {
    XEditBufferMirror mirror;
    XPatch patch = FreshPatch();
    EXPECT_TRUE(mirror.Pending()) << "nothing is known of the buffer at first";
    mirror.Want(patch);
    EXPECT_TRUE(mirror.TakePlan().Dump);
    for (int value = 1; value <= 100; ++value) {
        patch.Data[16] = std::uint8_t(value);
        mirror.Want(patch);
    }
    // Byte 16 went through 1 to 100 with no plan taken, and is now back at the value the first
    // dump sent. Only byte 15 differs, giving controller 93 with 9.
    patch.Data[16] = 0;
    patch.Data[15] = 9;
    mirror.Want(patch);
    const auto plan = mirror.TakePlan();
    EXPECT_EQ(plan.ControlChanges, (std::vector<std::pair<int, int>>{{93, 9}}))
        << "a row back where it was by the time of the plan is not sent";
}

// A row whose controller must wait stays wanted, with its newest value, and the rows beside it
// go; a dump that must wait keeps the whole patch wanted.
TEST(EditBufferMirror, WhatMustWaitStaysWantedWithItsNewestValue) {
    XEditBufferMirror mirror;
    XPatch patch = FreshPatch();
    mirror.Know(patch);
    patch.Data[5] = 70;
    patch.Data[1] = 2;
    mirror.Want(patch);
    // True means that the controller must wait.
    const auto busy72 = [](int controller) { return controller == 72; };
    EXPECT_EQ(mirror.TakePlan(busy72).ControlChanges, (std::vector<std::pair<int, int>>{{71, 2}}));
    EXPECT_TRUE(mirror.Pending());
    patch.Data[5] = 80;
    mirror.Want(patch);
    EXPECT_TRUE(mirror.TakePlan(busy72).Empty());
    // Only 80 is sent; the earlier 70 was replaced while it waited.
    EXPECT_EQ(mirror.TakePlan().ControlChanges, (std::vector<std::pair<int, int>>{{72, 80}}));
    EXPECT_FALSE(mirror.Pending());

    patch.Data[9] = 40; // SplitKey goes in a dump
    mirror.Want(patch);
    // For a dump the function is asked about controller 0, so returning true for 0 holds the dump
    // back.
    EXPECT_TRUE(mirror.TakePlan([](int controller) { return controller == 0; }).Empty());
    EXPECT_TRUE(mirror.Pending());
    EXPECT_TRUE(mirror.TakePlan().Dump);
    EXPECT_FALSE(mirror.Pending());
}
