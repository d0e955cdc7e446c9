// The index beside its anchor, on a folder of bank files (bench/make-library.py makes one):
// `corvanel-tool library add FOLDER` on an empty index against the library's own reader over
// the same files in this process, with no database. Medians of alternating runs, so that both
// see the same page cache. Exits 1 when the add takes more than 1.2 times the reader.
// Usage: library_index_bench TOOL FOLDER [RUNS]

#include "library/LibraryFileReader.h"
#include "library/LibraryWalk.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Walks and reads every file as the scan does, keeping nothing but a count.
double ReaderAlone(const QString& folder, std::size_t& patches) {
    const Clock::time_point start = Clock::now();
    patches = 0;
    for (const XLibraryEntry& entry : WalkLibraryFolders({folder})) {
        if (entry.Error.isEmpty())
            patches += ReadLibraryFile(entry.Path).Patches.size();
    }
    return MillisecondsSince(start);
}

// One add on an index of its own, as a user runs it.
double ToolAdd(const QString& tool, const QString& folder, QString& said) {
    QTemporaryDir home;
    QProcess add;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    add.setProcessEnvironment(environment);
    const Clock::time_point start = Clock::now();
    add.start(tool, {QStringLiteral("library"), QStringLiteral("add"), folder});
    add.waitForFinished(-1);
    const double elapsed = MillisecondsSince(start);
    said = QString::fromUtf8(add.readAllStandardOutput()).trimmed();
    if (add.exitCode() != 0)
        said += QStringLiteral(" (exit %1: %2)")
                    .arg(add.exitCode())
                    .arg(QString::fromUtf8(add.readAllStandardError()).left(200));
    return elapsed;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "Usage: library_index_bench TOOL FOLDER [RUNS]\n");
        return 2;
    }
    const QString tool = arguments[1];
    const QString folder = arguments[2];
    const int runs = arguments.size() > 3 ? arguments[3].toInt() : 3;
    std::size_t patches = 0;
    QString said;
    ReaderAlone(folder, patches); // warms the page cache for both
    std::vector<double> reader;
    std::vector<double> adds;
    for (int run = 0; run < runs; ++run) {
        reader.push_back(ReaderAlone(folder, patches));
        adds.push_back(ToolAdd(tool, folder, said));
    }
    const double anchor = Median(reader);
    const double figure = Median(adds);
    const double ratio = figure / anchor;
    std::printf("reader alone, %zu patches, no database %10.0f ms\n", patches, anchor);
    std::printf("library add, empty index (%s) %10.0f ms  %.2fx the reader (goal <= 1.2x) %s\n",
                qPrintable(said), figure, ratio, ratio <= 1.2 ? "ok" : "MISSED");
    return ratio <= 1.2 ? 0 : 1;
}
