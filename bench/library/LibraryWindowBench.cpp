// The library window on a large index against the same window on an empty one, in this process
// on the offscreen platform: from the window's construction to the first paint of its list
// with rows in it; from a keystroke in the search field to the paint that shows its result,
// over a series of keys that narrow, widen, change nothing and clear the query (median and
// 99th percentile); the resident memory the window adds; Find Similar on a patch to the paint
// of its ten nearest; New Bank from Selection (twelve chosen rows, and none chosen) to the
// bank handed on. The frame hook is an event filter on
// the window that notes each frame. Prints one line a figure beside its anchor and
// exits 1 when a goal is missed.
//   library_window_bench DATABASE EMPTY_DATABASE
// DATABASE holds the index of a library and its folder, so the window's scan finds every file
// as it was; the settings folder is the bench's own, beside EMPTY_DATABASE.

#include "ProcessFigures.h"
#include "library/LibraryBank.h"
#include "librarywindow/TLibraryForm.h"
#include "librarywindow/TSimilarPanel.h"
#include "librarywindow/XLibraryModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Counts the frames of a window: each update request paints every part of it that changed
// (the search field and the list alike), and has ended once the event loop returns from it.
class XPaintHook : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest)
            ++Paints;
        return QObject::eventFilter(watched, event);
    }
};

void WaitFor(const std::function<bool()>& done) {
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

struct XFigures {
    double OpenMs = 0;
    double MedianKeyMs = 0;
    double WorstKeyMs = 0; // 99th percentile
    double ClearMs = 0;
    double MemoryMiB = 0;
    double SimilarMs = 0;
    double NewBankMs = 0;
    int Rows = 0;
};

double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

// One key typed into the search field, to the end of the list's next paint.
double Keystroke(XPaintHook& hook, const std::function<void()>& press) {
    QElapsedTimer clock;
    const int before = hook.Paints;
    clock.start();
    press();
    WaitFor([&] { return hook.Paints > before; });
    return double(clock.nsecsElapsed()) / 1e6;
}

// The worst of a few runs each, on rows spread over the list.
void MeasureActions(TLibraryForm& window, XPaintHook& hook, XFigures& figures) {
    QTableView& table = window.Table();
    XLibraryModel& rows = window.Rows();
    const int count = rows.rowCount();
    if (count == 0)
        return;
    std::array<XPatch, PatchCount> made;
    window.OnNewBank = [&](const std::vector<XPatch>& patches) { made = BankFromPatches(patches); };
    for (int run = 0; run < 5; ++run) {
        const int at = count * run / 5;
        table.setCurrentIndex(rows.index(at, 0));
        figures.SimilarMs =
            std::max(figures.SimilarMs, Keystroke(hook, [&] { window.FindSimilar(); }));
        table.clearSelection();
        for (int row = at; row < std::min(count, at + PatchCount); ++row)
            table.selectionModel()->select(rows.index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QElapsedTimer clock;
        clock.start();
        window.NewBankFromSelection();
        figures.NewBankMs = std::max(figures.NewBankMs, double(clock.nsecsElapsed()) / 1e6);
        table.clearSelection();
        clock.restart();
        window.NewBankFromSelection();
        figures.NewBankMs = std::max(figures.NewBankMs, double(clock.nsecsElapsed()) / 1e6);
    }
}

XFigures Measure(const QString& database, const QStringList& typed) {
    XFigures figures;
    const double memoryBefore = ResidentMiB();
    XPaintHook hook;
    QElapsedTimer clock;
    clock.start();
    TLibraryForm window(nullptr, database);
    window.installEventFilter(&hook);
    int paintsAtRead = -1; // the paints before the index's rows reached the list
    QObject::connect(&window.Rows(), &QAbstractItemModel::modelReset, &window,
                     [&] { paintsAtRead = hook.Paints; });
    window.show();
    WaitFor([&] { return paintsAtRead >= 0 && hook.Paints > paintsAtRead; });
    figures.OpenMs = double(clock.nsecsElapsed()) / 1e6;
    WaitFor([&] { return !window.Scanning(); });
    figures.MemoryMiB = ResidentMiB() - memoryBefore;
    figures.Rows = window.Rows().rowCount();

    std::vector<double> keys;
    for (int round = 0; round < 4; ++round) {
        for (const QString& text : typed) {
            window.SearchField().clear();
            WaitFor([&] { return true; });
            for (const QChar letter : text)
                keys.push_back(Keystroke(
                    hook, [&] { QTest::keyClick(&window.SearchField(), letter.toLatin1()); }));
            while (!window.SearchField().text().isEmpty())
                keys.push_back(Keystroke(
                    hook, [&] { QTest::keyClick(&window.SearchField(), Qt::Key_Backspace); }));
        }
        window.SearchField().setText(QStringLiteral("q"));
        QCoreApplication::processEvents();
        figures.ClearMs =
            std::max(figures.ClearMs, Keystroke(hook, [&] {
                         QTest::keyClick(&window.SearchField(), Qt::Key_A, Qt::ControlModifier);
                         QTest::keyClick(&window.SearchField(), Qt::Key_Delete);
                     }));
    }
    figures.MedianKeyMs = Percentile(keys, 0.5);
    figures.WorstKeyMs = Percentile(keys, 0.99);
    MeasureActions(window, hook, figures);
    return figures;
}

bool Report(const char* figure, double value, double anchor, const char* unit, double goal) {
    const bool within = value <= goal;
    std::printf("%-44s %9.2f %-3s (empty index %8.2f %s, goal <= %g %s) %s\n", figure, value, unit,
                anchor, unit, goal, unit, within ? "ok" : "MISSED");
    return within;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: library_window_bench DATABASE EMPTY_DATABASE\n");
        return 2;
    }
    // The folder list is the bench's own, beside its empty index, never the user's.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME",
            QFileInfo(QString::fromLocal8Bit(argv[2])).absolutePath().toLocal8Bit() + "/config");
    QApplication application(argc, argv);
    const QStringList typed{QStringLiteral("q"),
                            QStringLiteral("warm pad"),
                            QStringLiteral("zephyr 1"),
                            QStringLiteral("octave=both"),
                            QStringLiteral("xylo"),
                            QStringLiteral("ivory opal 99"),
                            QStringLiteral("category=pad"),
                            QStringLiteral("hidden=yes")};
    const XFigures empty = Measure(QString::fromLocal8Bit(argv[2]), typed);
    const XFigures full = Measure(QString::fromLocal8Bit(argv[1]), typed);
    std::printf("(%d rows in the large index)\n", full.Rows);
    bool within =
        Report("library window: open to the painted list", full.OpenMs, empty.OpenMs, "ms", 150);
    within &= Report("library window: search keystroke, median", full.MedianKeyMs,
                     empty.MedianKeyMs, "ms", 16);
    within &= Report("library window: search keystroke, 99th pct.", full.WorstKeyMs,
                     empty.WorstKeyMs, "ms", 16);
    within &= Report("library window: clearing the query", full.ClearMs, empty.ClearMs, "ms", 16);
    within &= Report("library window: memory", full.MemoryMiB, empty.MemoryMiB, "MiB", 150);
    within &= Report("library window: Find Similar", full.SimilarMs, empty.SimilarMs, "ms", 50);
    within &= Report("library window: New Bank from Selection", full.NewBankMs, empty.NewBankMs,
                     "ms", 100);
    return within ? 0 : 1;
}
