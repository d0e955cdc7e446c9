// The index beside its anchor, on a folder of bank files (bench/make-library.py makes one):
// `corvanel-tool library add FOLDER` on an empty index against the library's own reader over
// the same files in this process, with no database. Medians of alternating runs, so that both
// see the same page cache. Exits 1 when the add takes more than 1.2 times the reader. The add
// reads with a few threads at once; the CPU time of both, printed beside, shows what the index
// costs on top of the reading.
// Usage: library_index_bench TOOL FOLDER [RUNS]

#include "library/LibraryFileReader.h"
#include "library/LibraryWalk.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of this process (RUSAGE_SELF) or of its children that ended, in milliseconds.
double CpuMilliseconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto milliseconds = [](const timeval& time) {
        return double(time.tv_sec) * 1000 + double(time.tv_usec) / 1000;
    };
    return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

struct XRun {
    double Milliseconds = 0;
    double CpuMilliseconds = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Walks and reads every file as the scan does, keeping nothing but a count.
XRun ReaderAlone(const QString& folder, std::size_t& patches) {
    const Clock::time_point start = Clock::now();
    const double cpuStart = CpuMilliseconds(RUSAGE_SELF);
    patches = 0;
    for (const XLibraryEntry& entry : WalkLibraryFolders({folder})) {
        if (entry.Error.isEmpty())
            patches += ReadLibraryFile(entry.Path).Patches.size();
    }
    return {MillisecondsSince(start), CpuMilliseconds(RUSAGE_SELF) - cpuStart};
}

// One add on an index of its own, as a user runs it.
XRun ToolAdd(const QString& tool, const QString& folder, QString& said) {
    QTemporaryDir home;
    QProcess add;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    add.setProcessEnvironment(environment);
    const double cpuStart = CpuMilliseconds(RUSAGE_CHILDREN);
    const Clock::time_point start = Clock::now();
    add.start(tool, {QStringLiteral("library"), QStringLiteral("add"), folder});
    add.waitForFinished(-1);
    const XRun run{MillisecondsSince(start), CpuMilliseconds(RUSAGE_CHILDREN) - cpuStart};
    said = QString::fromUtf8(add.readAllStandardOutput()).trimmed();
    if (add.exitCode() != 0)
        said += QStringLiteral(" (exit %1: %2)")
                    .arg(add.exitCode())
                    .arg(QString::fromUtf8(add.readAllStandardError()).left(200));
    return run;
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
    std::vector<double> reader, readerCpu, adds, addCpu;
    for (int run = 0; run < runs; ++run) {
        const XRun alone = ReaderAlone(folder, patches);
        const XRun add = ToolAdd(tool, folder, said);
        reader.push_back(alone.Milliseconds);
        readerCpu.push_back(alone.CpuMilliseconds);
        adds.push_back(add.Milliseconds);
        addCpu.push_back(add.CpuMilliseconds);
    }
    const double anchor = Median(reader);
    const double figure = Median(adds);
    const double ratio = figure / anchor;
    std::printf("reader alone, %zu patches, no database %10.0f ms  (CPU %.0f ms)\n", patches,
                anchor, Median(readerCpu));
    std::printf("library add, empty index (%s) %10.0f ms  %.2fx the reader (goal <= 1.2x) %s\n",
                qPrintable(said), figure, ratio, ratio <= 1.2 ? "ok" : "MISSED");
    std::printf("library add, CPU time %10.0f ms  %.2fx the reader's (reported)\n", Median(addCpu),
                Median(addCpu) / Median(readerCpu));
    return ratio <= 1.2 ? 0 : 1;
}
