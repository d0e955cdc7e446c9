/*
 * These tests cover turning rule text into a patch's categories. A patch is built with known
 * values, packed into XPatchData and passed to Categories, whose answer lists category names in
 * the order the text first names them. Parse keeps a problem for each line it can't read and goes
 * on with the rest, so one text can yield names and problems together. Load reads the user's file
 * when there is one and the built-in text otherwise.
 */
#include "library/XCategoryRules.h"
#include "model/XPatch.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Sets the parameters that the rules test to 0 before the change runs, so a case states only what
// differs from zero and does not depend on what ResetPatch leaves in them.
XPatchData Patch(const std::function<void(XPatch&)>& change) {
    XPatch patch;
    ResetPatch(patch, 0);
    patch.Crescendo() = 0;
    patch.Release() = 0;
    patch.Split() = 0;
    patch.EnsembleOn() = 0;
    change(patch);
    return PatchData(patch);
}

const char* const Rules = "# a comment, then a blank line\n"
                          "\n"
                          "Pad: Crescendo \u2265 80 and Release >= 60\n"
                          "Solo split: Split = Layer\n"
                          "Wide: ensemble = on and Release > 100\n"
                          "Pad: Split = high\n"
                          "Quiet: Release < 10 and Crescendo != 5\n";

TEST(CategoryRules, CategoriesComeFromTheValuesInTheOrderTheRulesNameThem) {
    const XCategoryRules rules = XCategoryRules::Parse(QString::fromUtf8(Rules));
    EXPECT_TRUE(rules.Problems().empty()) << rules.ProblemText().toStdString();
    // Five rules give four names, because the second Pad line joins the first and takes its place
    // in the order.
    EXPECT_EQ(rules.Names(), (QStringList{"Pad", "Solo split", "Wide", "Quiet"}));
    struct XCase {
        const char* What;
        std::function<void(XPatch&)> Change;
        QStringList Categories;
    };
    // With everything at zero only Quiet holds, since 0 < 10 and 0 is not 5. A case that raises
    // Release to 60 or 101 therefore loses Quiet as well, which is why some cases expect no
    // category at all.
    const XCase cases[] = {
        {"nothing holds but Quiet", [](XPatch&) {}, {"Quiet"}},
        {"both conditions", [](XPatch& p) { p.Crescendo() = 80, p.Release() = 60; }, {"Pad"}},
        {"one of two", [](XPatch& p) { p.Crescendo() = 79, p.Release() = 60; }, {}},
        {"a list entry", [](XPatch& p) { p.Split() = 1; }, {"Solo split", "Quiet"}},
        {"a second rule of a category", [](XPatch& p) { p.Split() = 2; }, {"Pad", "Quiet"}},
        {"a switch named like a list",
         [](XPatch& p) { p.EnsembleOn() = 1, p.Release() = 101; },
         {"Wide"}},
        {"a switch off", [](XPatch& p) { p.Release() = 101; }, {}},
        {"not equal", [](XPatch& p) { p.Crescendo() = 5; }, {}},
        {"every one at once, in the file's order",
         [](XPatch& p) {
             // Pad holds here through its first rule (90 and 120), since Split is 1 and its second
             // rule wants 2. Quiet is out because Release is 120.
             p.Crescendo() = 90, p.Release() = 120, p.Split() = 1, p.EnsembleOn() = 1;
         },
         {"Pad", "Solo split", "Wide"}},
    };
    for (const XCase& test : cases) {
        SCOPED_TRACE(test.What);
        const XPatchData data = Patch(test.Change);
        EXPECT_EQ(rules.Categories(data), test.Categories);
        // The shared rules have already answered the earlier cases while this parse is fresh, so
        // equal answers show that no state carries over from one patch to the next.
        EXPECT_EQ(XCategoryRules::Parse(QString::fromUtf8(Rules)).Categories(data),
                  rules.Categories(data))
            << "the same rules give the same categories";
    }
}

// Rules of up to 64 categories keep them as bits; more take another path. Both give every
// category that holds, in order, the last one included.
TEST(CategoryRules, ManyCategoriesAllCountOnEitherSideOfSixtyFour) {
    for (const int count : {64, 65, 70}) {
        QString text;
        // Category k asks for Release >= k, so a Release of r makes exactly C0 to Cr hold, as far
        // as they exist.
        for (int category = 0; category < count; ++category)
            text += QStringLiteral("C%1: Release >= %1\n").arg(category);
        const XCategoryRules rules = XCategoryRules::Parse(text);
        ASSERT_EQ(rules.Names().size(), count);
        // Release 63 reaches the last of 64 categories, and 64 reaches C64, which exists only with
        // 65 or 70 of them. 127 makes every category hold.
        for (const int release : {0, 63, 64, 127}) {
            SCOPED_TRACE(testing::Message() << count << " categories, Release " << release);
            QStringList expected;
            // For 65 categories and Release 64 this is min(65, 65), so C0 to C64. For 64
            // categories and Release 127 it stops at 64.
            for (int category = 0; category < std::min(count, release + 1); ++category)
                expected.append(QStringLiteral("C%1").arg(category));
            EXPECT_EQ(rules.Categories(Patch([&](XPatch& p) { p.Release() = release; })), expected);
        }
    }
}

TEST(CategoryRules, LinesThatCannotBeReadAreNamedByLineAndTheRestHold) {
    const XCategoryRules rules = XCategoryRules::Parse("Pad: Crescendo >= 80\n"
                                                       "no colon here\n"
                                                       ": Crescendo >= 1\n"
                                                       "Typo: Cresendo >= 80\n"
                                                       "Bad entry: Split = Layr\n"
                                                       "Too big: Release >= 128\n"
                                                       "No comparison: Release 60\n"
                                                       "Solo: Split = Layer and Tone\n"
                                                       "Split: Split = Low\n",
                                                       "my-rules.txt");
    // A rule with one bad condition is dropped whole: Solo is missing although its first
    // condition, Split = Layer, can be read.
    EXPECT_EQ(rules.Names(), (QStringList{"Pad", "Split"}));
    std::vector<int> lines;
    for (const XCategoryRules::XProblem& problem : rules.Problems())
        lines.push_back(problem.Line);
    EXPECT_EQ(lines, (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
    const QStringList text = rules.ProblemText().split('\n');
    ASSERT_EQ(text.size(), 7);
    EXPECT_EQ(text[2], "my-rules.txt line 4: no parameter is named Cresendo");
    EXPECT_EQ(text[3], "my-rules.txt line 5: Layr is no value of Split (Low, Layer, High)");
    EXPECT_EQ(text[4], "my-rules.txt line 6: 128 is no value of Release (0 to 127)");
    // Split holds too, because Patch leaves that parameter at 0, which is Low. A category may
    // share its name with a parameter.
    EXPECT_EQ(rules.Categories(Patch([](XPatch& p) { p.Crescendo() = 80; })),
              (QStringList{"Pad", "Split"}));
}

// The user's file wins over the defaults; the defaults that come with the program read
// without a problem.
TEST(CategoryRules, TheUsersFileReplacesTheDefaults) {
    const XCategoryRules defaults = XCategoryRules::Parse(XCategoryRules::BuiltInText());
    EXPECT_TRUE(defaults.Problems().empty()) << defaults.ProblemText().toStdString();
    EXPECT_TRUE(defaults.Names().contains("Pad"));

    const QString path = XCategoryRules::UserPath();
    // Opening a QFile for writing does not create missing folders, so the path has to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The second line is bad on purpose: its problem text must name the user's file, while the
    // good line still counts.
    file.write("Mine: Tone >= 0\nbad line\n");
    file.close();
    const XCategoryRules loaded = XCategoryRules::Load();
    EXPECT_EQ(loaded.Source(), path);
    EXPECT_EQ(loaded.Names(), QStringList{"Mine"});
    EXPECT_EQ(loaded.ProblemText(), path + " line 2: expected \"Category: condition and ...\"");
    // With the file gone, Load falls back to the built-in rules, and tests that run later do not
    // find this file.
    QFile::remove(path);
    EXPECT_TRUE(XCategoryRules::Load().Names().contains("Pad"));
}

} // namespace
