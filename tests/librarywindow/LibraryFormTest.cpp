/*
 * Drives the library window by keys, text and its public calls, and checks what reaches the
 * screen, the callbacks and the index on disk. The fixture scans one bank of twelve patches into a
 * temporary index before the window opens, and Open returns once the rows are there and the scan
 * is over. Writes and some loads finish later through the event loop, so tests wait for them with
 * WaitUntil. Tests that read their changes back from disk wait for Writing to turn false and
 * destroy the window first. The last test runs the worker without a window and stops it in the
 * middle of a job.
 */
#include "interface/services/LookSettings.h"
#include "library/LibraryFolders.h"
#include "library/XLibraryDatabase.h"
#include "library/XLibraryScan.h"
#include "library/XCategoryRules.h"
#include "librarywindow/TLibraryForm.h"
#include "librarywindow/TSimilarPanel.h"
#include "librarywindow/XLibraryModel.h"
#include "librarywindow/XLibraryWorker.h"
#include "librarywindow/XMemoriesModel.h"
#include "model/BankFormat.h"
#include "model/XSynthesizer.h"
#include "model/SysExFile.h"
#include "support/FakeScreen.h"
#include "support/ScriptedModal.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <future>
#include <thread>
#include <gtest/gtest.h>

namespace {

// A library of one bank file, indexed before the window opens, and the window on it.
class LibraryForm : public ::testing::Test {
protected:
    LibraryForm() {
        // The settings outlast a test, so folders or a window place left by an earlier run would
        // change how this window opens. The destructor clears them again for the next test.
        ClearStore();
        QDir().mkpath(Banks());
        XSynthesizer bank;
        bank.Patches[0].Name = "Warm Strings";
        // Slots 1 to 11 get Tone 1 to 11, so no two sounds are equal, and the distance from the
        // first patch grows with the slot.
        for (int slot = 1; slot < PatchCount; ++slot)
            bank.Patches[slot].Tone() = std::uint8_t(slot);
        WriteBank(bank, Banks() + "/strings.cvb");
        SetLibraryFolders({Banks()});
        // This connection closes when the constructor ends, so the window opens the index with no
        // other user on it.
        XLibraryDatabase database(Database());
        ScanLibrary(database, {Banks()});
    }
    ~LibraryForm() override { ClearStore(); }

    static void ClearStore() {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Quillvane", "Corvanel");
        store.clear();
        // Writes the cleared state out at once instead of leaving it to a later turn of the event
        // loop.
        store.sync();
    }

    QString Banks() const { return Folder.filePath("banks"); }
    QString Database() const { return Folder.filePath("library.sqlite"); }

    // Results from the worker arrive as events on this thread, so the loop has to process events
    // and not just sleep. The condition is evaluated repeatedly, once more after the loop, and
    // must have no side effects. A timeout fails the test but returns from this function alone;
    // the caller goes on with its next line.
    static void WaitUntil(const std::function<bool()>& done, int milliseconds = 20000) {
        QDeadlineTimer deadline(milliseconds);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(done());
    }

    std::unique_ptr<TLibraryForm> Open(QWidget* owner = nullptr) {
        auto window = std::make_unique<TLibraryForm>(owner, Database());
        window->show();
        // The indexed rows can show while the scan is still running, so the row count alone is not
        // enough. A scan ending later could change the list in the middle of a test.
        WaitUntil([&] { return window->Rows().rowCount() == PatchCount && !window->Scanning(); });
        return window;
    }

    QTemporaryDir Folder;
};

TEST_F(LibraryForm, WearsTheLookAndLetsTheKeyboardOut) {
    std::unique_ptr<TLibraryForm> window = Open();
    const QImage image = window->grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0x20, 0x20, 0x20)) << "the ground is WindowColor";
    EXPECT_EQ(window->Table().viewport()->grab().toImage().pixelColor(
                  2, window->Table().viewport()->height() - 2),
              QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(window->SearchField().accessibleName(), "Search the library");
    EXPECT_EQ(window->Table().accessibleName(), "Patches");
    EXPECT_FALSE(window->Table().wordWrap());

    window->activateWindow();
    window->Table().setFocus();
    // A table view normally uses Tab to move between its cells, which would trap a user who works
    // by keyboard.
    QTest::keyClick(&window->Table(), Qt::Key_Tab);
    EXPECT_FALSE(window->Table().hasFocus()) << "Tab leaves the list";

    window->SearchField().setFocus();
    // Pressed in the search field, where the key could also be taken by the text editing, so it
    // has to get through to the window.
    QTest::keyClick(&window->SearchField(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible()) << "Escape closes the window";
}

TEST_F(LibraryForm, OpensBesideTheMainWindowAndComesBackWhereItWasLeft) {
    // Must be in place before any window is created or placed, so that the result does not depend
    // on the real screen.
    InstalledFakeScreen screen;
    QWidget main;
    main.setGeometry(100, 50, 700, 600);
    QPoint leftAt;
    {
        auto window = std::make_unique<TLibraryForm>(&main, Database());
        window->Place(main.frameGeometry(), 40);
        // QRect::right() is the last column inside the rectangle, so the first free column is one
        // more. For a frame equal to the geometry that is 100 + 700 = 800.
        EXPECT_EQ(window->geometry().left(), main.frameGeometry().right() + 1);
        EXPECT_EQ(window->geometry().top(), main.frameGeometry().top());
        window->show();
        window->setGeometry(300, 700, 640, 300);
        // Taken from the frame because pos() below includes the frame as well, while setGeometry
        // and size() leave it out.
        leftAt = window->frameGeometry().topLeft();
        window->close();
    }
    auto again = std::make_unique<TLibraryForm>(&main, Database());
    // The same arguments as before would put the window beside the main one; the stored place has
    // to win over them.
    again->Place(main.frameGeometry(), 40);
    EXPECT_EQ(again->size(), QSize(640, 300));
    EXPECT_EQ(again->pos(), leftAt);
}

QStringList Names(const std::vector<XPatch>& patches) {
    QStringList names;
    for (const XPatch& patch : patches)
        names.append(patch.Name);
    return names;
}

// By key: the chosen rows go to the editor as a bank in the list's order, or the first twelve
// that the search finds when none is chosen; the current row goes to Explore.
TEST_F(LibraryForm, NewBankTakesTheChosenRowsInOrderAndExploreTakesTheCurrentOne) {
    std::unique_ptr<TLibraryForm> window = Open();
    std::vector<std::vector<XPatch>> banks;
    std::vector<XPatch> targets;
    window->OnNewBank = [&](const std::vector<XPatch>& patches) { banks.push_back(patches); };
    window->OnExploreTarget = [&](const XPatch& patch) { targets.push_back(patch); };
    QTableView& table = window->Table();
    XLibraryModel& rows = window->Rows();
    // Shortcuts go to the active window, so the test waits for activation before it sends a key.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    table.setFocus();
    const auto newBank = [&] {
        QTest::keyClick(&table, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    };
    // The names are noted in the order shown, which is the order a new bank has to follow.
    QStringList listed;
    for (int row = 0; row < rows.rowCount(); ++row)
        listed.append(rows.PatchAt(row)->Name);

    // With nothing chosen the bank is filled from the top of the list, and here the list is
    // exactly twelve rows long.
    table.clearSelection();
    newBank();
    ASSERT_EQ(banks.size(), 1u);
    EXPECT_EQ(Names(banks[0]), listed);

    // Row 5 is chosen before row 2, yet the bank must hold 2 and then 5: the list's order counts,
    // not the order of choosing. The second call leaves out Clear, so that it adds to the
    // selection.
    table.selectionModel()->select(rows.index(5, 0), QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    table.selectionModel()->select(rows.index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    newBank();
    ASSERT_EQ(banks.size(), 2u);
    EXPECT_EQ(Names(banks[1]), (QStringList{listed[2], listed[5]}));
    EXPECT_EQ(banks[1][0].Data, rows.PatchAt(2)->Data);

    // One row matches, so the bank has one patch and is not padded to twelve. Nothing waits
    // between the text and the key, so the search has to be in effect by then.
    window->SearchField().setText("warm");
    table.clearSelection();
    table.setFocus();
    newBank();
    ASSERT_EQ(banks.size(), 3u);
    EXPECT_EQ(Names(banks[2]), QStringList{"Warm Strings"});

    // Explore goes by the current row, which is set here explicitly because the search has changed
    // what row 0 is.
    table.setCurrentIndex(rows.index(0, 0));
    QTest::keyClick(&table, Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].Name, "Warm Strings");
    EXPECT_EQ(targets[0].Data, rows.PatchAt(0)->Data);
}

// Beside the list, by key: each memory as the library knows its sound, for the synthesizer
// stored last until the editor names another.
TEST_F(LibraryForm, TheSynthesizersMemoriesShowTheLibraryPatchTheyHold) {
    XPatchData warm{};
    {
        XLibraryDatabase database(Database());
        warm = database.Files()[0].Patches[0].Data;
        XPatchData unknown = warm;
        // Changing the last byte gives a sound that no patch in the library has, which the list
        // must report as changed.
        unknown[16] = 99;
        XSynthesizerMemories stored;
        // Two of the memories are filled. The others stay empty and must read "not seen yet"
        // rather than as an unknown sound.
        stored[0] = XSynthesizerMemory{warm, 1000};
        stored[1] = XSynthesizerMemory{unknown, 1000};
        database.StoreMemories({"Other Synth", 2}, {XSynthesizerMemory{unknown, 500}});
        // Stored after "Other Synth" and with the later time, 1000 against 500, so this is the
        // synthesizer the window starts with.
        database.StoreMemories({"Synth MIDI 1", 0}, stored);
    }
    std::unique_ptr<TLibraryForm> window = Open();
    XMemoriesModel& memories = window->Memories();
    // Open waits for the patch rows and the scan, not for the memories, so their arrival needs a
    // wait of its own.
    WaitUntil([&] { return memories.Synthesizer().Device == "Synth MIDI 1"; });
    // Asks for a new index each time, so it stays valid when another synthesizer's memories
    // replace the contents.
    const auto cell = [&](int row, int column) {
        return memories.index(row, column).data().toString();
    };
    EXPECT_EQ(cell(0, XMemoriesModel::SoundColumn), "Warm Strings");
    EXPECT_EQ(cell(0, XMemoriesModel::FileColumn), "strings.cvb");
    EXPECT_EQ(cell(0, XMemoriesModel::SlotColumn), "A1");
    EXPECT_EQ(cell(1, XMemoriesModel::SoundColumn), "changed on the synthesizer");
    EXPECT_EQ(cell(1, XMemoriesModel::FileColumn), "");
    EXPECT_EQ(cell(2, XMemoriesModel::SoundColumn), "not seen yet");
    EXPECT_EQ(cell(11, XMemoriesModel::MemoryColumn), "C4");
    EXPECT_TRUE(window->MemoriesTitle().text().contains("Synth MIDI 1"));

    // The memories are loaded and readable through the model while their table is still hidden;
    // the key shows it.
    EXPECT_FALSE(window->MemoriesTable().isVisible());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->Table().setFocus();
    QTest::keyClick(&window->Table(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(window->MemoriesTable().isVisible());
    EXPECT_EQ(window->MemoriesTable().accessibleName(), "Synthesizer memories");

    window->ShowSynthesizer({"Other Synth", 2});
    WaitUntil([&] { return memories.Synthesizer().Device == "Other Synth"; });
    EXPECT_EQ(cell(0, XMemoriesModel::SoundColumn), "changed on the synthesizer");
    // Row 1 was filled for the first synthesizer but not for this one, so the old contents must be
    // gone entirely.
    EXPECT_EQ(cell(1, XMemoriesModel::SoundColumn), "not seen yet");
}

// By key on the current patch: its nearest sounds, a rating, categories made tags and the
// Hidden mark, each kept in the index; the chosen patches exported as sound dumps.
TEST_F(LibraryForm, SimilarRatingCategoriesHiddenAndExportWorkByKey) {
    const QString rules = XCategoryRules::UserPath();
    QDir().mkpath(QFileInfo(rules).absolutePath());
    QFile rulesFile(rules);
    ASSERT_TRUE(rulesFile.open(QIODevice::WriteOnly));
    // Only the first patch has Tone 0, the others have 1 to 11, so "Dark" applies to it alone.
    rulesFile.write("Dark: Tone <= 0\n");
    rulesFile.close();
    ScriptedModal dialogs;
    std::unique_ptr<TLibraryForm> window = Open();
    // The window has read the rules by now. Removing the file here keeps it from reaching other
    // tests, even if a later check ends this one early.
    QFile::remove(rules);
    QTableView& table = window->Table();
    XLibraryModel& rows = window->Rows();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    table.setFocus();
    // The list is sorted by name, which puts "Warm Strings" last; the next line makes sure of it
    // before the row number is relied on.
    const int warm = rows.rowCount() - 1;
    ASSERT_EQ(rows.PatchAt(warm)->Name, "Warm Strings");
    table.setCurrentIndex(rows.index(warm, 0));
    // Kept as a copy because the row leaves the list further down, while the bytes are still
    // needed to look it up in the index.
    const XPatchData warmData = rows.PatchAt(warm)->Data;

    QTest::keyClick(&table, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    const auto& similar = window->Similar().Entries();
    // The bank has twelve patches, so ten shows the panel's limit. The patch itself is one of them
    // and leads with distance 0, followed by slot 1 at 1/127.
    ASSERT_EQ(similar.size(), 10u);
    EXPECT_TRUE(window->Similar().isVisible());
    EXPECT_EQ(similar[0].Patch.Name, "Warm Strings");
    EXPECT_EQ(similar[0].Distance, 0);
    EXPECT_EQ(similar[1].Patch.Slot, 1) << "Tone 1 is nearest to Tone 0";
    EXPECT_EQ(similar[1].Differences, QString::fromUtf8("Tone 0\u21921"));
    EXPECT_LT(similar[1].Distance, similar[2].Distance);

    EXPECT_EQ(rows.index(warm, XLibraryModel::CategoryColumn).data().toString(), "Dark");
    // The rating and the tags show in the cells straight after the keys, before anything is known
    // to have been written. Whether they were saved is checked at the end.
    QTest::keyClick(&table, Qt::Key_3, Qt::ControlModifier);
    QTest::keyClick(&table, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(rows.index(warm, XLibraryModel::RatingColumn).data().toString(),
              QString(3, QChar(0x2605)));
    EXPECT_EQ(rows.index(warm, XLibraryModel::TagsColumn).data().toString(), "Dark");

    table.selectionModel()->select(rows.index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    table.selectionModel()->select(rows.index(warm, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString exported = Folder.filePath("chosen.syx");
    // The answer has to be queued before the key is sent, because the file dialog is asked for
    // while the key is being handled.
    dialogs.SaveAnswers.push_back(exported);
    QTest::keyClick(&table, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    XSynthesizer imported;
    // Reading the file back gives the two patches in slots 0 and 1 in the list's order, which
    // proves that the export wrote complete dumps.
    const XImportResult read = ImportSysExFile(imported, exported, 0);
    EXPECT_EQ(read.Imported, 2);
    EXPECT_EQ(PatchData(imported.Patches[0]), rows.PatchAt(0)->Data);
    EXPECT_EQ(PatchData(imported.Patches[1]), warmData);

    // Two rows are still chosen from the export. Clearing them leaves the current patch as the one
    // to hide, so the count falls by one, to eleven.
    table.clearSelection();
    table.setCurrentIndex(rows.index(warm, 0));
    QTest::keyClick(&table, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(rows.rowCount(), PatchCount - 1) << "a hidden patch leaves the list";
    // Destroying the window stops its worker, and writes not yet done could be lost, so they have
    // to finish first. A new connection then shows what is really stored.
    WaitUntil([&] { return !window->Writing(); });
    window.reset();
    XLibraryDatabase database(Database());
    EXPECT_EQ(database.Rating(warmData), 3);
    EXPECT_TRUE(database.Hidden(warmData));
    EXPECT_EQ(database.Tags(warmData), QStringList{"Dark"});
}

// Another connection holds the write lock, as a second writer does; the window goes on, the
// cell goes back to what the index holds, the notice says why, and the tag is saved once the
// lock is gone.
TEST_F(LibraryForm, ATagTheBusyIndexRefusesIsShownAsUnsavedAndSavedLater) {
    std::unique_ptr<TLibraryForm> window = Open();
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-writer");
    other.setDatabaseName(Database());
    ASSERT_TRUE(other.open());
    QSqlQuery lock(other);
    // Starts a transaction that holds the lock until COMMIT, so each write by the window meets a
    // locked database.
    ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));

    XLibraryModel& rows = window->Rows();
    const QModelIndex tags = rows.index(0, XLibraryModel::TagsColumn);
    const XPatchData tagged = rows.PatchAt(0)->Data;
    QElapsedTimer clock;
    clock.start();
    // The model accepts the edit and shows it at once, before the write has been tried. That is
    // why setData succeeds although the index is locked.
    ASSERT_TRUE(rows.setData(tags, "warm", Qt::EditRole));
    EXPECT_LT(clock.elapsed(), 500) << "the write never holds up the window";
    EXPECT_EQ(tags.data().toString(), "warm");
    WaitUntil([&] { return !window->Notice().text().isEmpty(); });
    // Asked for anew, since a plain QModelIndex is not kept up to date while the event loop
    // changes the model.
    EXPECT_EQ(rows.index(0, XLibraryModel::TagsColumn).data().toString(), "")
        << "the cell shows what the index holds";
    EXPECT_TRUE(window->Notice().text().contains("not saved"))
        << window->Notice().text().toStdString();
    EXPECT_TRUE(window->Notice().text().contains("locked"))
        << window->Notice().text().toStdString();

    ASSERT_TRUE(lock.exec("COMMIT"));
    // Nothing is typed again: the refused tag is still held and must be written by a later
    // attempt. The longer limit leaves time for that attempt to come round.
    WaitUntil([&] { return !window->Writing(); }, 30000);
    EXPECT_EQ(rows.index(0, XLibraryModel::TagsColumn).data().toString(), "warm");
    EXPECT_TRUE(window->Notice().text().isEmpty());
    // The query, the connection and the handle have to go in this order, or Qt warns that the
    // connection is still in use when it is removed.
    lock = QSqlQuery();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other-writer");
    window.reset();
    XLibraryDatabase database(Database());
    EXPECT_EQ(database.Tags(tagged), QStringList{"warm"});
}

// A job stuck inside, as a scan stuck on a file would be: Stop returns at once, and what the
// job replies once it gets going again never reaches the window.
TEST(LibraryWorker, StopsAtOnceAndDropsWhatAStuckJobRepliesAfter) {
    QTemporaryDir folder;
    QObject receiver;
    auto worker = std::make_unique<XLibraryWorker>(receiver, folder.filePath("library.sqlite"));
    // The job waits on this promise, so the test decides how long it stays stuck. The future is
    // captured by value and the job keeps its own copy.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Atomic because the worker's thread sets it while this thread reads it.
    std::atomic<bool> started{false};
    bool replied = false;
    worker->Post([&, released](XLibraryDatabase&, const XLibraryWorker::XJob& job) {
        started = true;
        released.wait();
        job.Reply([&] { replied = true; });
    });
    // Destroying the worker before the job has begun would prove nothing, so the test first waits
    // until it is really inside.
    QDeadlineTimer deadline(20000);
    while (!started && !deadline.hasExpired())
        QThread::msleep(1);
    ASSERT_TRUE(started);
    EXPECT_TRUE(worker->Busy());

    // A worker that waited for its job would wait for this thread's two seconds.
    std::thread releaser([&] {
        QThread::msleep(2000);
        release.set_value();
    });
    QElapsedTimer clock;
    clock.start();
    worker.reset();
    // The limit lies well between returning at once and the 2000 ms that waiting for the job would
    // take.
    EXPECT_LT(clock.elapsed(), 1000);
    releaser.join();
    // The job is free to go on after the join. Running the event loop for a moment gives a late
    // reply the chance to arrive, and keeps the variables captured by reference alive meanwhile.
    QTest::qWait(100);
    EXPECT_FALSE(replied);
}

} // namespace
