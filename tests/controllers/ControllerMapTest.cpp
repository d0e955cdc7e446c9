/*
 * Checks how controller values move rows of the parameter table, which controllers a row accepts,
 * and how a map survives being written as text and read back. The scaling tests pass values one by
 * one through a single mapping, because the mapping remembers the last value and pick-up depends
 * on it. The learn and text tests work on a whole map, where a controller moves one row and a row
 * has one controller.
 */
#include "controllers/ControllerScaling.h"
#include "controllers/ControllerText.h"
#include "controllers/XControllerMap.h"
#include "model/ParameterTable.h"

#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Patch bytes of one row of each kind.
constexpr int Registration = 0; // knob 0..127
constexpr int Octave = 1;       // list of three
constexpr int Envelope = 10;    // list of two
constexpr int EnsembleOn = 3;   // switch

// Expects a byte that has a row, as the result of the lookup is dereferenced at once.
const XParameterRow& Row(int byte) {
    return *TargetRow(byte);
}

// A sequence of controller values on one mapping and the row value after each (-1: no move).
struct ScalingCase {
    const char* Name;
    int Byte;
    XControllerMode Mode;
    int Start;
    // Must not be empty, since the test reads its last element, and needs as many entries as Moves
    // for the two lists to match.
    std::vector<int> Values;
    std::vector<int> Moves;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of ScalingCase; without
// it a failure would print raw bytes.
void PrintTo(const ScalingCase& test, std::ostream* out) {
    *out << test.Name;
}

class ControllerScaling : public ::testing::TestWithParam<ScalingCase> {};

TEST_P(ControllerScaling, MovesTheRowAsItsModeSays) {
    const ScalingCase& test = GetParam();
    // Made once, outside the loop, so that its last value carries over from one step to the next.
    XControllerMapping mapping{.Byte = test.Byte, .Mode = test.Mode};
    int current = test.Start;
    std::vector<int> moves;
    for (const int value : test.Values) {
        const std::optional<int> moved = ControlledValue(mapping, Row(test.Byte), value, current);
        moves.push_back(moved.value_or(-1));
        // Feeds the result back as the row's value, which the relative modes build on: from 125, a
        // step of +1 gives 126 and a step of +4 then stops at 127.
        current = moved.value_or(current);
        EXPECT_GE(current, Row(test.Byte).Min);
        EXPECT_LE(current, Row(test.Byte).Max);
    }
    EXPECT_EQ(moves, test.Moves);
    // The last value is recorded even when the row did not move.
    EXPECT_EQ(mapping.LastValue, test.Values.back());
}

using enum XControllerMode;

// A list of three splits 0..127 by value * 3 / 128: 42 gives entry 0, 43 gives 1 and 86 gives 2.
// Offset steps count from 64, so 63 is -1 and 0 is -64, which takes 126 to 62. In two's complement
// 127 is -1. Pick-up moves nothing until two successive values reach or cross the row's value, so
// a lone first 127 has no effect. A result equal to the current value counts as no move.
INSTANTIATE_TEST_SUITE_P(
    Table, ControllerScaling,
    ::testing::Values(
        ScalingCase{"KnobFollowsTheController",
                    Registration,
                    Absolute,
                    0,
                    {0, 1, 127, 127},
                    {-1, 1, 127, -1}},
        ScalingCase{"ListInEqualBands",
                    Octave,
                    Absolute,
                    0,
                    {42, 43, 85, 86, 127, 0},
                    {-1, 1, -1, 2, -1, 0}},
        ScalingCase{"TwoEntriesSplitAt64", Envelope, Absolute, 1, {63, 64}, {0, 1}},
        ScalingCase{"SwitchOnFrom64", EnsembleOn, Absolute, 1, {63, 64, 0}, {0, 1, 0}},
        ScalingCase{"OffsetEncodingStepsAndStopsAtTheEnds",
                    Registration,
                    RelativeOffset,
                    125,
                    {65, 68, 63, 64, 0},
                    {126, 127, 126, -1, 62}},
        ScalingCase{"TwosComplementSteps",
                    Registration,
                    RelativeTwosComplement,
                    1,
                    {1, 127, 127, 127, 5},
                    {2, 1, 0, -1, 5}},
        ScalingCase{
            "RelativeListStepsEntries", Octave, RelativeOffset, 0, {65, 65, 65, 62}, {1, 2, -1, 0}},
        ScalingCase{
            "RelativeSwitchTurnsOnAndOff", EnsembleOn, RelativeTwosComplement, 0, {1, 127}, {1, 0}},
        ScalingCase{"PickUpFromBelow",
                    Registration,
                    PickUp,
                    64,
                    {10, 40, 63, 70, 20},
                    {-1, -1, -1, 70, 20}},
        ScalingCase{
            "PickUpFromAbove", Registration, PickUp, 64, {120, 90, 50, 40}, {-1, -1, 50, 40}},
        ScalingCase{"PickUpOnTheValueItself", Registration, PickUp, 64, {64, 65}, {-1, 65}},
        ScalingCase{"PickUpJumpMadeAtOnceDoesNotCount", Registration, PickUp, 64, {127}, {-1}}),
    [](const ::testing::TestParamInfo<ScalingCase>& param) {
        // GoogleTest accepts only letters, digits and underscores here, and each name must be
        // unique within the suite.
        return std::string(param.param.Name);
    });

TEST(ControllerPickUp, ARowMovedElsewhereMustBeCaughtAgain) {
    XControllerMapping mapping{.Byte = Registration, .Mode = PickUp};
    const XParameterRow& row = Row(Registration);
    EXPECT_EQ(ControlledValue(mapping, row, 60, 60), std::nullopt); // caught
    EXPECT_EQ(ControlledValue(mapping, row, 61, 60), 61);
    // Another slot puts the row at 100: the knob at 61 no longer moves it until it passes 100.
    EXPECT_EQ(ControlledValue(mapping, row, 62, 100), std::nullopt);
    // 62 and 99 both lie below 100, so nothing is crossed. The step from 99 to 101 crosses it, and
    // the row then takes 101, the controller's own value.
    EXPECT_EQ(ControlledValue(mapping, row, 99, 100), std::nullopt);
    EXPECT_EQ(ControlledValue(mapping, row, 101, 100), 101);
}

TEST(ControllerLearn, RefusesNumbersThatAreNoKnob) {
    XControllerMap map;
    for (const int number : {0, 6, 32, 38, 96, 97, 98, 99, 100, 101, 120, 121, 127})
        EXPECT_EQ(map.Learn(0, number, Registration).Result, XControllerMap::XLearnResult::Refused)
            << number;
    // These numbers are refused for a knob row but accepted for a switch.
    for (const int pedal : {64, 65, 66, 67, 68, 69}) {
        EXPECT_EQ(map.Learn(0, pedal, Registration).Result, XControllerMap::XLearnResult::Refused)
            << pedal;
        // All six go to the same row; each newly learned controller replaces the one before, so
        // none is refused.
        EXPECT_EQ(map.Learn(0, pedal, EnsembleOn).Result, XControllerMap::XLearnResult::Learned)
            << pedal;
    }
    // A negative byte names no row, and channels count from 0, so 16 is one past the last.
    EXPECT_EQ(map.Learn(0, 21, -1).Result, XControllerMap::XLearnResult::Refused);
    EXPECT_EQ(map.Learn(16, 21, Registration).Result, XControllerMap::XLearnResult::Refused);
}

TEST(ControllerLearn, AControllerOfAnotherRowIsAskedAboutAndARowKeepsOneController) {
    XControllerMap map;
    ASSERT_EQ(map.Learn(0, 21, Registration).Result, XControllerMap::XLearnResult::Learned);
    // Learn only reports the conflict and which row holds the controller; the map stays as it was.
    // Assign, used further down, makes the move without asking.
    const XControllerMap::XLearnAnswer taken = map.Learn(0, 21, Octave);
    EXPECT_EQ(taken.Result, XControllerMap::XLearnResult::Taken);
    EXPECT_EQ(taken.TakenByte, Registration);
    EXPECT_EQ(map.ForByte(Octave), nullptr);
    // The same controller on another channel is another controller.
    EXPECT_EQ(map.Learn(1, 21, Octave).Result, XControllerMap::XLearnResult::Learned);
    // Moving it: the old row loses it.
    ASSERT_TRUE(map.Assign({.Channel = 0, .Number = 21, .Byte = Envelope}));
    EXPECT_EQ(map.ForByte(Registration), nullptr);
    EXPECT_EQ(map.Find(0, 21)->Byte, Envelope);
    // A second controller for a row replaces the first.
    EXPECT_EQ(map.Learn(0, 22, Envelope).Result, XControllerMap::XLearnResult::Learned);
    EXPECT_EQ(map.Find(0, 21), nullptr);
    // What remains is controller 21 on channel index 1 for Octave and controller 22 on channel
    // index 0 for Envelope.
    EXPECT_EQ(map.Mappings().size(), 2u);
}

TEST(ControllerText, DescribesAndCarriesAMapping) {
    XControllerMap map;
    map.Assign({.Channel = 0, .Number = 21, .Byte = Registration, .Mode = PickUp});
    // No mode is given, so the default applies: absolute, which the description leaves out but the
    // map text spells out.
    map.Assign({.Channel = 9, .Number = 64, .Byte = EnsembleOn});
    map.Assign({.Channel = 2, .Number = 30, .Byte = Octave, .Mode = RelativeTwosComplement});
    map.Assign({.Channel = 2, .Number = 31, .Byte = MorphAxisY});
    // Channels count from 0 in the map and from 1 in text, so index 9 reads as channel 10.
    EXPECT_EQ(DescribeMapping(map.Mappings()[0]),
              QStringLiteral("controller 21 on channel 1, pick-up"));
    EXPECT_EQ(DescribeMapping(map.Mappings()[1]), QStringLiteral("controller 64 on channel 10"));
    EXPECT_EQ(RowCaption(EnsembleOn), QStringLiteral("Ensemble on"));

    const XControllerMap back = ReadMapText(MapText(map));
    // Stops the test here on a wrong size, as the loop below indexes four entries. Comparing by
    // position also checks that the order is kept.
    ASSERT_EQ(back.Mappings().size(), 4u);
    EXPECT_TRUE(MapText(map).contains(QStringLiteral("3 31 Explore.MorphY absolute")));
    for (std::size_t index = 0; index < 4; ++index) {
        EXPECT_EQ(back.Mappings()[index].Channel, map.Mappings()[index].Channel);
        EXPECT_EQ(back.Mappings()[index].Number, map.Mappings()[index].Number);
        EXPECT_EQ(back.Mappings()[index].Byte, map.Mappings()[index].Byte);
        EXPECT_EQ(back.Mappings()[index].Mode, map.Mappings()[index].Mode);
    }
}

TEST(ControllerText, NamesTheFirstBadLine) {
    const std::vector<std::pair<const char*, const char*>> cases{
        {"1 21 Strings.Registration\n", "Line 1"},
        {"# layout\n\n17 21 Strings.Registration absolute\n", "Line 3"},
        {"1 21 Strings.Nothing absolute\n", "\"Strings.Nothing\""},
        {"1 21 Strings.Registration sideways\n", "\"sideways\""},
        {"1 0 Strings.Registration absolute\n", "controller 0 cannot move Registration"},
        {"1 21 Strings.Registration absolute\n1 x Strings.Octave absolute\n", "Line 2"},
    };
    for (const auto& [text, expected] : cases) {
        try {
            ReadMapText(QString::fromLatin1(text));
            // Reached only when the bad text was accepted; it records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& error) {
            // Looks for the expected part anywhere in the message, so the rest of the wording may
            // change.
            EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
        }
    }
}

} // namespace
