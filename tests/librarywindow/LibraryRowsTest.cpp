/*
 * Builds rows from library files made in memory and checks the list model on them: its texts,
 * search, sorting, edits and rescans, and also where the library window is placed. Files()
 * describes three files that MakeLibraryRows turns into five rows; they enter the model by SetRows
 * or, as a rescan, by UpdateRows, and Column reads back the text a view would show. The expected
 * lists depend on the names, bytes and file order in Files(), so a change there means working them
 * out again. No folder is scanned and no window is opened.
 */
#include "library/XCategoryRules.h"
#include "librarywindow/LibraryPlacement.h"
#include "librarywindow/XLibraryModel.h"
#include "model/XPatch.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

XLibraryPatch Patch(const QString& file, int slot, const QString& name, std::uint8_t octave,
                    std::uint8_t registration) {
    XPatch sound;
    sound.Octave() = octave;
    sound.Registration() = registration;
    // Tone is derived from the slot and the name's length so that sounds differ unless a test
    // copies them. "Quiet Pad" in slot 5 gives 5 + 3 * 9 = 32, and two patches called "B1" in
    // slots 8 and 9 give 14 and 15.
    sound.Tone() = std::uint8_t(slot + 3 * name.size());
    XLibraryPatch patch;
    patch.File = file;
    patch.Slot = slot;
    patch.Name = name;
    patch.Data = PatchData(sound);
    return patch;
}

// Three files: live.cvb with a sound that pads.cvb has too, and one that did not read.
std::vector<XLibraryFile> Files() {
    XLibraryFile live{"/banks/live.cvb", 0, 0, {}, {}};
    live.Patches = {Patch(live.Path, 0, "Warm Strings", 2, 64),
                    Patch(live.Path, 5, "Quiet Pad", 1, 10)};
    XLibraryFile pads{"/banks/pads.cvb", 0, 0, {}, {}};
    // The second patch is a copy of "Quiet Pad", so the bytes are equal. File, slot and name are
    // then changed, which leaves the sound as the one thing the two have in common.
    pads.Patches = {Patch(pads.Path, 0, "Bright Choir", 0, 99), live.Patches[1]};
    pads.Patches[1].File = pads.Path;
    pads.Patches[1].Slot = 3;
    pads.Patches[1].Name = "Copy of Pad";
    pads.Patches[0].Tags = {"airy"};
    XLibraryFile broken{"/banks/broken.syx", 0, 0, "Cannot read /banks/broken.syx: cut short.", {}};
    // Tests change single files by their position here: 1 is live.cvb and 2 is pads.cvb.
    return {broken, live, pads};
}

QStringList Column(const XLibraryModel& model, int column) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, column).data().toString());
    return texts;
}

TEST(LibraryRows, TextsSayWhatAPatchDuplicatesAndNameABrokenFileFirst) {
    XLibraryModel model;
    model.SetRows(MakeLibraryRows(Files()));
    // Sorting ignores case: "Bright" comes before "broken" because i precedes o. The full path in
    // the error is cut to the file's name for the cell and stays whole in the tooltip.
    EXPECT_EQ(Column(model, XLibraryModel::NameColumn),
              (QStringList{"Bright Choir", "broken.syx: Cannot read broken.syx: cut short.",
                           "Copy of Pad", "Quiet Pad", "Warm Strings"}));
    // Each of the two copies names the other. Slots count four to a letter, so slot 5 reads B2 and
    // slot 3 reads A4.
    EXPECT_EQ(
        Column(model, XLibraryModel::DuplicateColumn),
        (QStringList{"", "", "same sound as B2 in live.cvb", "same sound as A4 in pads.cvb", ""}));
    EXPECT_EQ(model.index(1, XLibraryModel::NameColumn).data(Qt::ToolTipRole).toString(),
              "Cannot read /banks/broken.syx: cut short.");
    EXPECT_EQ(
        model.index(0, XLibraryModel::FileColumn).data(Qt::AccessibleDescriptionRole).toString(),
        "/banks/pads.cvb");
    // There are five rows, but the one for the unreadable file is not a patch.
    EXPECT_EQ(model.PatchCount(), 4);
}

// A file's rows measure its name once, so its few longest texts are of different files.
TEST(LibraryRows, TheLongestTextsOfAColumnComeLongestFirst) {
    XLibraryModel model;
    model.SetRows(MakeLibraryRows(Files()));
    // "Warm Strings" and "Bright Choir" both have twelve letters, so the second place is a tie and
    // the limit of two leaves one of them out.
    EXPECT_EQ(model.LongestTexts(XLibraryModel::NameColumn, 2),
              (QStringList{"broken.syx: Cannot read broken.syx: cut short.", "Warm Strings"}));
    // Five rows share three file names, and each name is listed once.
    EXPECT_EQ(model.LongestTexts(XLibraryModel::FileColumn, 3),
              (QStringList{"broken.syx", "live.cvb", "pads.cvb"}));
    EXPECT_EQ(model.LongestTexts(XLibraryModel::TagsColumn, 1), QStringList{"airy"});
    EXPECT_TRUE(model.LongestTexts(XLibraryModel::NameColumn, 0).isEmpty());
}

// Each query is typed after the one before it, so narrowing from the rows shown and widening
// back must give what a fresh search gives.
TEST(LibraryRows, SearchNarrowsWidensAndFiltersAsAFreshSearchWould) {
    XLibraryModel model;
    model.SetRows(MakeLibraryRows(Files()));
    struct Case {
        const char* Typed;
        QStringList Names;
    } cases[] = {
        {"p", {"Bright Choir", "Copy of Pad", "Quiet Pad"}}, // pads.cvb or the name
        {"pad", {"Bright Choir", "Copy of Pad", "Quiet Pad"}},
        {"pad q", {"Quiet Pad"}},
        {"pad", {"Bright Choir", "Copy of Pad", "Quiet Pad"}},
        {"AIRY", {"Bright Choir"}},
        {"octave=both", {"Copy of Pad", "Quiet Pad"}},
        {"octave=both copy", {"Copy of Pad"}},
        {"octave=8va live", {"Warm Strings"}},
        {"nosuch=1", {}},
        {"broken", {"broken.syx: Cannot read broken.syx: cut short."}},
        {"",
         {"Bright Choir", "broken.syx: Cannot read broken.syx: cut short.", "Copy of Pad",
          "Quiet Pad", "Warm Strings"}},
    };
    // One model is used for all the cases in turn, so their order matters: "pad q" narrows the
    // rows of "pad", and the "pad" after it has to bring back the rows that were dropped.
    // "octave=both" drops "Bright Choir", which has Octave 0, shown as "Base".
    for (const Case& each : cases) {
        model.SetQuery(QString::fromLatin1(each.Typed));
        EXPECT_EQ(Column(model, XLibraryModel::NameColumn), each.Names) << each.Typed;
    }
}

// The first search for the old tag is kept; the edit must not let it answer again.
TEST(LibraryRows, AnEditedTagIsFoundAndTheOneItReplacedIsNot) {
    XLibraryModel model;
    model.SetRows(MakeLibraryRows(Files()));
    QStringList edited;
    model.OnTagsEdited = [&](const XPatchData&, const QStringList& tags, const QStringList&) {
        edited = tags;
    };
    model.SetQuery("airy");
    ASSERT_EQ(Column(model, XLibraryModel::NameColumn), QStringList{"Bright Choir"});
    // The text is split at commas, blanks are trimmed and the empty part is dropped, so the
    // callback receives "velvet" and "dark".
    ASSERT_TRUE(
        model.setData(model.index(0, XLibraryModel::TagsColumn), " velvet, , dark ", Qt::EditRole));
    EXPECT_EQ(edited, (QStringList{"velvet", "dark"}));
    model.SetQuery("velvet");
    EXPECT_EQ(Column(model, XLibraryModel::NameColumn), QStringList{"Bright Choir"});
    model.SetQuery("airy");
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(LibraryRows, ColumnsSortByValueAndTheChosenRowsStay) {
    XLibraryModel model;
    model.SetRows(MakeLibraryRows(Files()));
    model.SetQuery("pad");
    // Registration is 99 for "Bright Choir" and 10 for the other two, which have the same sound.
    // Their order is therefore that of a tie.
    model.sort(XLibraryModel::RegistrationColumn, Qt::DescendingOrder);
    EXPECT_EQ(Column(model, XLibraryModel::NameColumn),
              (QStringList{"Bright Choir", "Quiet Pad", "Copy of Pad"}));
    model.sort(XLibraryModel::OctaveColumn, Qt::AscendingOrder);
    EXPECT_EQ(Column(model, XLibraryModel::OctaveColumn), (QStringList{"Base", "Both", "Both"}));
    // Emptying the search after two sorts brings back the rows it had left out, so all five are
    // there again.
    model.SetQuery("");
    EXPECT_EQ(model.rowCount(), 5);
}

TEST(LibraryRows, ARescanArrivesAsChangesAndOneThatFoundNothingChangesNothing) {
    XLibraryModel model;
    model.SetRows(MakeLibraryRows(Files()));
    // A reset makes a view drop its selection and scroll position. The spies tell it apart from
    // rows that are removed and inserted one range at a time.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    model.UpdateRows(MakeLibraryRows(Files()));
    EXPECT_EQ(resets.count() + removed.count() + inserted.count(), 0);

    std::vector<XLibraryFile> changed = Files();
    // The new name moves the row from the end of the list to a place before "Copy of Pad", so it
    // is taken out and put in again elsewhere.
    changed[1].Patches[0].Name = "Cold Strings";
    XLibraryFile added{"/banks/new.cvb", 0, 0, {}, {Patch("/banks/new.cvb", 1, "Nova", 0, 5)}};
    changed.push_back(added);
    model.UpdateRows(MakeLibraryRows(changed));
    EXPECT_EQ(resets.count(), 0);
    // At least one is asked for, because how the changes are divided into ranges is left to the
    // model.
    EXPECT_GE(removed.count(), 1);
    EXPECT_GE(inserted.count(), 1);
    EXPECT_EQ(Column(model, XLibraryModel::NameColumn),
              (QStringList{"Bright Choir", "broken.syx: Cannot read broken.syx: cut short.",
                           "Cold Strings", "Copy of Pad", "Nova", "Quiet Pad"}));
}

TEST(LibraryPlacement, BesideTheMainWindowAndNeverOverItsSlotStrip) {
    // The cases are worked out against this area. In the first, 100 + 700 = 800 and 800 + 900 =
    // 1700 fits in 1920. In the second, 220 columns remain on the right, but 420 + 500 = 920 fits
    // below. In the third, 320 columns remain on the right and 240 rows below, so the height
    // shrinks from 500 to 240. In the last, neither side has room and the window covers the main
    // one from y = 60 down.
    const QRect work(0, 0, 1920, 1040);
    const QRect main(100, 50, 700, 600);
    struct Case {
        const char* What;
        QRect Main;
        QSize Size;
        QRect Expected;
    } cases[] = {
        {"room on the right", main, {900, 500}, {800, 50, 900, 500}},
        {"no room on the right, room below",
         {1000, 20, 700, 400},
         {900, 500},
         {1000, 420, 900, 500}},
        {"shrunk into the larger room", {600, 100, 1000, 700}, {900, 500}, {600, 800, 900, 240}},
        {"no room anywhere: below the strip", {0, 0, 1800, 1000}, {900, 500}, {0, 60, 900, 500}},
    };
    for (const Case& each : cases) {
        const QRect place = LibraryWindowPlace(each.Main, 60, each.Size, work);
        EXPECT_EQ(place, each.Expected) << each.What;
        // The strip is the top 60 rows of the main window. Even when the rest of it is covered,
        // these rows must stay free.
        EXPECT_FALSE(
            place.intersects(QRect(each.Main.left(), each.Main.top(), each.Main.width(), 60)))
            << each.What;
        EXPECT_TRUE(work.contains(place)) << each.What;
    }
}

} // namespace

namespace {

// Hidden rows leave the list until a search asks for them; the category, rating and hidden
// filters narrow as the parameter filters do; a name held by two sounds is flagged.
TEST(LibraryRows, HiddenRowsStayOutUnlessAskedAndMarksFilterTheList) {
    std::vector<XLibraryFile> files = Files();
    files[1].Patches[0].Rating = 4;                            // Warm Strings
    files[2].Patches[0].Hidden = true;                         // Bright Choir
    // A second "Warm Strings" with another sound, and two patches called "B1", which is also how a
    // slot is named. The first pair must be flagged as sharing a name, the second must not.
    files[2].Patches.push_back(Patch(files[2].Path, 7, "Warm Strings", 0, 1));
    files[2].Patches.push_back(Patch(files[2].Path, 8, "B1", 0, 2));
    files[1].Patches.push_back(Patch(files[1].Path, 9, "B1", 0, 3));
    // "Warm Strings" in live.cvb has Octave 2 and Registration 64, so it is Rich alone. The one in
    // pads.cvb has Octave 0 and Registration 1, so it is Low alone.
    const XCategoryRules rules = XCategoryRules::Parse("Low: Octave = Base\nRich: Registration >= 60\n");
    XLibraryModel model;
    model.SetRows(MakeLibraryRows(files, &rules));
    const auto names = [&] {
        QStringList shown = Column(model, XLibraryModel::NameColumn);
        // The row of the unreadable file is left out to keep the lists below to patches.
        shown.removeIf([](const QString& name) { return name.startsWith("broken"); });
        return shown;
    };
    EXPECT_EQ(names(), (QStringList{"B1", "B1", "Copy of Pad", "Quiet Pad", "Warm Strings",
                                    "Warm Strings"}));
    // "Bright Choir" meets both rules but is hidden, so the category searches leave it out unless
    // hidden rows are asked for. Two patches share the name "Warm Strings": "category=rich" and
    // "rating=4" find the one in live.cvb, "category=Low warm" the one in pads.cvb.
    struct XCase {
        const char* Typed;
        QStringList Names;
    } cases[] = {
        {"hidden=yes", {"Bright Choir"}},
        {"hidden=yes choir", {"Bright Choir"}},
        {"choir", {}},
        {"category=rich", {"Warm Strings"}},
        {"category=Low warm", {"Warm Strings"}},
        {"rating=4", {"Warm Strings"}},
        {"hidden=no category=low", {"B1", "B1", "Warm Strings"}},
        {"", {"B1", "B1", "Copy of Pad", "Quiet Pad", "Warm Strings", "Warm Strings"}},
    };
    for (const XCase& test : cases) {
        model.SetQuery(test.Typed);
        EXPECT_EQ(names(), test.Names) << test.Typed;
    }
    // The last case emptied the search, so the two "Warm Strings" are the last rows of the full
    // list.
    const int warm = model.rowCount() - 2; // live.cvb's, then pads.cvb's
    EXPECT_EQ(model.index(warm, XLibraryModel::CategoryColumn).data().toString(), "Rich");
    EXPECT_EQ(model.index(warm + 1, XLibraryModel::CategoryColumn).data().toString(), "Low");
    EXPECT_EQ(model.index(warm + 1, XLibraryModel::DuplicateColumn).data().toString(),
              "same name as A1 in live.cvb, another sound");
    EXPECT_EQ(model.index(0, XLibraryModel::DuplicateColumn).data().toString(), "")
        << "a dump's slot name is no name of its own";
    const QModelIndex rated = model.index(warm, XLibraryModel::RatingColumn);
    EXPECT_EQ(rated.data().toString(), QString(4, QChar(0x2605)));
    EXPECT_EQ(rated.data(Qt::ToolTipRole).toString(), "rated 4 of 5");

    const int copyRow = int(Column(model, XLibraryModel::NameColumn).indexOf("Copy of Pad"));
    ASSERT_GE(copyRow, 0);
    // Taken by value, because the row it comes from leaves the list with the next call.
    const XPatchData copy = model.PatchAt(copyRow)->Data; // the same sound as Quiet Pad
    // The mark belongs to the sound, so hiding it through "Copy of Pad" takes "Quiet Pad" out as
    // well.
    model.RestoreHidden(copy, true);
    EXPECT_EQ(names(), (QStringList{"B1", "B1", "Warm Strings", "Warm Strings"}));
    model.SetQuery("hidden=yes");
    EXPECT_EQ(names(), (QStringList{"Bright Choir", "Copy of Pad", "Quiet Pad"}));
    // The search for hidden rows is still active, so both leave the list as soon as the mark is
    // taken back, without a new query.
    model.RestoreHidden(copy, false);
    EXPECT_EQ(names(), (QStringList{"Bright Choir"}));
}

} // namespace
