/*
 * Runs the library window against two bank files in a temporary folder and checks listing, search,
 * audition, copying into the bank and the pickup of changed files. The fixture writes the files
 * and prepares the folder dialog's answer; OpenWithFolder then starts the editor, opens the
 * window, adds the folder and waits for its scan. Rows are found by the name they show, since
 * their place depends on sorting and search. Tests that check MIDI compare what was sent with
 * dumps built from the patches.
 */
#include "EditorTestRig.h"
#include "librarywindow/PatchMime.h"
#include "librarywindow/TLibraryForm.h"
#include "librarywindow/XLibraryModel.h"
#include "model/BankFormat.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTableView>
#include <QTest>

namespace {

class LibraryWindow : public EditorRig {
protected:
    LibraryWindow() {
        QDir().mkpath(Banks());
        WriteLibraryBank("strings.cvb", "Warm Strings", 1, 64);
        WriteLibraryBank("sub/pads.cvb", "Chorus Pad", 2, 10);
        // AddFolder takes this answer from the folder dialog, so it must be there before
        // OpenWithFolder runs.
        Dialogs.FolderAnswers.push_back(Banks());
    }

    QString Banks() const { return Folder.filePath("banks"); }

    void WriteLibraryBank(const QString& name, const QString& first, std::uint8_t octave,
                          std::uint8_t registration) {
        XSynthesizer bank;
        bank.Patches[0].Name = first;
        bank.Patches[0].Octave() = octave;
        bank.Patches[0].Registration() = registration;
        // The length of the file name keeps the tones of the two banks apart: strings.cvb has 11
        // characters and gives 133 to 143, sub/pads.cvb has 12 and gives 145 to 155. A name longer
        // than 20 characters would overflow the byte.
        for (int slot = 1; slot < PatchCount; ++slot)
            bank.Patches[slot].Tone() = std::uint8_t(slot + 12 * name.size());
        QDir().mkpath(QFileInfo(Banks() + "/" + name).absolutePath());
        ::WriteBank(bank, Banks() + "/" + name);
    }

    TLibraryForm& OpenWithFolder() {
        StartConnected();
        // Set before the window opens, so that the index lies in the test's own folder.
        Form->SetLibraryDatabasePath(Folder.filePath("library.sqlite"));
        TLibraryForm& library = Form->OpenLibrary();
        // Opening may start a scan of its own; it has to end before the folder is added, so that
        // the next wait is for the added folder.
        WaitForScan(library);
        library.AddFolder();
        WaitForScan(library);
        SentSinceLast();
        return library;
    }

    // Keeps events running while it waits, for at most 20 seconds. ASSERT_FALSE needs a function
    // returning void and leaves this one only, not the calling test.
    static void WaitForScan(TLibraryForm& library) {
        QDeadlineTimer deadline(20000);
        while (library.Scanning() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(library.Scanning());
    }

    // Gives the row in the view as now sorted and filtered, or -1 if the name is not shown; the
    // number is out of date after a new search, sort or scan.
    static int RowNamed(TLibraryForm& library, const QString& name) {
        QAbstractItemModel& view = *library.Table().model();
        for (int row = 0; row < view.rowCount(); ++row) {
            if (view.index(row, XLibraryModel::NameColumn).data().toString() == name)
                return row;
        }
        return -1;
    }
};

TEST_F(LibraryWindow, ListsEveryPatchWithItsParametersAndSearchesAsYouType) {
    TLibraryForm& library = OpenWithFolder();
    QAbstractItemModel& view = *library.Table().model();
    // Two files of twelve patches each, one of them in a subfolder, so the folder is read with
    // what lies below it.
    EXPECT_EQ(view.rowCount(), 24);
    EXPECT_EQ(library.Count().text(), "24 of 24 patches");
    const int warm = RowNamed(library, "Warm Strings");
    ASSERT_GE(warm, 0);
    EXPECT_EQ(view.index(warm, XLibraryModel::FileColumn).data().toString(), "strings.cvb");
    EXPECT_EQ(view.index(warm, XLibraryModel::SlotColumn).data().toString(), "A1");
    EXPECT_EQ(view.index(warm, XLibraryModel::OctaveColumn).data().toString(), "Both");
    EXPECT_EQ(view.index(warm, XLibraryModel::EnsembleColumn).data().toString(), "Strings+Chorus");
    EXPECT_EQ(view.index(warm, XLibraryModel::RegistrationColumn).data().toString(), "64");

    // "pads" finds twelve rows by the file name, as no patch name contains it. "Octave=8va" finds
    // Chorus Pad alone, written with octave 2, and "Octave=Both warm" needs both parts to match.
    struct Case {
        const char* Typed;
        int Rows;
    } cases[] = {{"warm", 1},
                 {"pads", 12},
                 {"Octave=8va", 1},
                 {"Octave=Both warm", 1},
                 {"nothing-like-this", 0},
                 {"", 24}};
    for (const Case& each : cases) {
        // Typing adds to the field, so the last search must go first. The empty case at the end
        // leaves all 24 rows for the sort below.
        library.SearchField().clear();
        QTest::keyClicks(&library.SearchField(), each.Typed);
        EXPECT_EQ(view.rowCount(), each.Rows) << each.Typed;
    }

    library.Table().sortByColumn(XLibraryModel::RegistrationColumn, Qt::DescendingOrder);
    EXPECT_EQ(view.index(0, XLibraryModel::NameColumn).data().toString(), "Warm Strings");
}

TEST_F(LibraryWindow, AuditionSendsOnlyTheEditBufferAndTheCurrentPatchComesBackOnClose) {
    TLibraryForm& library = OpenWithFolder();
    const QByteArray bankBefore = ExportBank(Form->Synthesizer());
    const int pad = RowNamed(library, "Chorus Pad");
    library.AuditionRow(pad);
    // The library's patch differs from the bank's first one only in the two values given when its
    // file was written, so the expected dump is built from that one.
    XPatch expected = Form->Synthesizer().Patches[0];
    expected.Octave() = 2;
    expected.Registration() = 10;
    EXPECT_EQ(SentSinceLast(), (Messages{BuildDump(expected, EditBufferNumber, 0)}));
    EXPECT_EQ(ExportBank(Form->Synthesizer()), bankBefore);
    EXPECT_FALSE(Form->Modified());

    library.close();
    EXPECT_EQ(SentSinceLast(), (Messages{EditBufferDump(0)}));
    library.close();
    EXPECT_TRUE(SentSinceLast().empty()) << "the current patch goes back once";
}

TEST_F(LibraryWindow, CopyToSlotByKeyAndByDragPutsThePatchIntoTheBankAndSendsIt) {
    TLibraryForm& library = OpenWithFolder();
    const int pad = RowNamed(library, "Chorus Pad");
    library.Table().setCurrentIndex(library.Table().model()->index(pad, 0));
    // The typed letters name the target slot: four slots to a letter make B1 index 4.
    QTest::keyClicks(&library.Table(), "b1");
    EXPECT_EQ(Form->Synthesizer().Patches[4].Name, "Chorus Pad");
    EXPECT_EQ(Form->Synthesizer().Patches[4].Registration(), 10);
    EXPECT_TRUE(Form->Modified());
    EXPECT_EQ(Form->CurrentIndex(), 4);
    EXPECT_EQ(SentSinceLast(), (Messages{ProgramChange(4), EditBufferDump(4)}));

    XPatch dragged = Form->Synthesizer().Patches[0];
    dragged.Name = "Dragged";
    dragged.Registration() = 77;
    std::unique_ptr<QMimeData> data(MakePatchMimeData(dragged));
    // The drop is handed to the slot directly, with the data a drag would carry, so no mouse
    // movement is needed.
    EXPECT_TRUE(Slot(9).DropPatch(*data));
    EXPECT_EQ(Form->Synthesizer().Patches[9].Name, "Dragged");
    EXPECT_EQ(Form->Synthesizer().Patches[9].Registration(), 77);
    EXPECT_EQ(SentSinceLast(), (Messages{ProgramChange(9), EditBufferDump(9)}));
}

TEST_F(LibraryWindow, FilesChangedOnDiskShowWithoutARestartAndBadFilesAreListed) {
    TLibraryForm& library = OpenWithFolder();
    QFile junk(Banks() + "/junk.syx");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a dump");
    junk.close();
    WriteLibraryBank("strings.cvb", "Cold Strings", 0, 5);

    QDeadlineTimer deadline(20000);
    // Nothing here asks for a scan: the window has to notice the rewritten file itself. The wait
    // after the loop lets the scan finish before the other rows are checked.
    while (RowNamed(library, "Cold Strings") < 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    WaitForScan(library);
    EXPECT_GE(RowNamed(library, "Cold Strings"), 0);
    EXPECT_LT(RowNamed(library, "Warm Strings"), 0);
    const int bad = RowNamed(library, "junk.syx: No sound dump found.");
    ASSERT_GE(bad, 0) << "a file that did not read is listed by its name, then its error";
    EXPECT_EQ(library.Table().model()->index(bad, XLibraryModel::FileColumn).data().toString(),
              "junk.syx");
}

} // namespace
