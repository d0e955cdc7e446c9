// Figures of the bank history and the patch library against their bounds: memory of 10,000
// edits, the undo of a whole bank, indexing 1,000 bank files cold and warm, the memory of their
// 12,000 patches, and one search keystroke over them. Prints one line a figure; exits 1 when a
// figure misses its bound.

#include "ProcessFigures.h"
#include "library/XLibraryDatabase.h"
#include "library/XLibraryScan.h"
#include "librarywindow/XLibraryModel.h"
#include "model/BankFormat.h"
#include "model/XBankHistory.h"
#include "model/XSynthesizer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A value equal to the bound passes. The result goes back to the caller, so one miss fails the run
// without stopping the figures after it.
bool Report(const char* figure, double value, const char* unit, double bound) {
    const bool within = value <= bound;
    std::printf("%-52s %10.2f %-4s (bound %g %s) %s\n", figure, value, unit, bound, unit,
                within ? "ok" : "MISSED");
    return within;
}

bool HistoryFigures() {
    XBank bank = XSynthesizer().Patches;
    XBankHistory history;
    history.Reset(bank);
    // The fixed seed gives the same sequence of edits on each run.
    std::mt19937 random(7);
    for (int edit = 0; edit < 10000; ++edit) {
        XPatch& patch = bank[random() % PatchCount];
        patch.Data[random() % PatchByteCount] = std::uint8_t(random() % 128);
        history.Record(bank, false);
    }
    bool within =
        Report("history: 10,000 edits", double(history.MemoryBytes()) / 1048576, "MiB", 10);
    // Since 127 is odd, no byte equals its own complement, so every byte of every patch changes:
    // 100 becomes 27, and 0 becomes 127. The undo then has a whole bank to restore.
    for (XPatch& patch : bank) {
        for (int byte = 0; byte < PatchByteCount; ++byte)
            patch.Data[byte] = std::uint8_t(127 - patch.Data[byte]);
        patch.Name += QStringLiteral(" received");
    }
    history.Record(bank, false);
    // The clock starts after Record, so the figure holds the undo alone.
    const Clock::time_point start = Clock::now();
    history.Undo(bank);
    // &= evaluates its right side even when within is already false, so the figure is still
    // measured and printed after a miss; && would skip it.
    within &= Report("history: undo of a whole bank", MillisecondsSince(start), "ms", 5);
    return within;
}

// One bank object is reused: each file overwrites the names and two values of its slots, and the
// rest stays as constructed. Files are spread a hundred to a folder, so file 250 becomes
// set2/bank250.cvb.
void WriteBankFiles(const QString& folder, int count) {
    XSynthesizer bank;
    for (int file = 0; file < count; ++file) {
        for (int slot = 0; slot < PatchCount; ++slot) {
            bank.Patches[slot].Name = QStringLiteral("Patch %1-%2").arg(file).arg(slot);
            // The remainder keeps the value within 0 to 127: file 11, slot 3 gives 135, stored as
            // 7.
            bank.Patches[slot].Registration() = std::uint8_t((file * 12 + slot) % 128);
            bank.Patches[slot].Tone() = std::uint8_t(file % 128);
        }
        const QString sub = folder + QStringLiteral("/set%1").arg(file / 100);
        QDir().mkpath(sub);
        WriteBank(bank, sub + QStringLiteral("/bank%1.cvb").arg(file));
    }
}

bool LibraryFigures() {
    // Declared before the database, so it is destroyed after it: the directory is removed only
    // once the database object is gone.
    QTemporaryDir folder;
    WriteBankFiles(folder.filePath("banks"), 1000);
    const QStringList folders{folder.filePath("banks")};
    XLibraryDatabase database(folder.filePath("library.sqlite"));

    Clock::time_point start = Clock::now();
    ScanLibrary(database, folders);
    std::vector<XLibraryFile> files = database.Files();
    bool within =
        Report("library: index 1,000 bank files, cold", MillisecondsSince(start), "ms", 2000);
    // Emptied before the clock restarts, so that destroying the old entries is not counted in the
    // warm figure.
    files.clear();

    start = Clock::now();
    ScanLibrary(database, folders);
    files = database.Files();
    within &= Report("library: index 1,000 bank files, warm", MillisecondsSince(start), "ms", 200);

    files.clear();
    // clear() keeps the vector's capacity; this asks for it to be released before the memory
    // baseline is read.
    files.shrink_to_fit();
    const double before = ResidentMiB();
    XLibraryModel model;
    model.SetRows(MakeLibraryRows(database.Files()));
    within &= Report("library: memory of 12,000 patches", ResidentMiB() - before, "MiB", 30);

    double slowest = 0;
    int shown = 0;
    for (const char* typed : {"p", "pa", "pat", "patch 9", "patch 99", "Octave=Base"}) {
        start = Clock::now();
        model.SetQuery(QString::fromLatin1(typed));
        shown += model.rowCount();
        // The bound applies to the worst keystroke, so one slow query cannot hide behind fast
        // ones.
        slowest = std::max(slowest, MillisecondsSince(start));
    }
    std::printf("(%d rows shown over the keystrokes)\n", shown);
    within &= Report("library: slowest search keystroke, 12,000 patches", slowest, "ms", 16);
    return within;
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is constructed, so this must come
    // first; no display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Both results are stored before they are combined, so a miss in the history still lets the
    // library figures run.
    const bool history = HistoryFigures();
    const bool library = LibraryFigures();
    return history && library ? 0 : 1;
}
