/*
 * Times three file operations on a synthesizer's bank with Google Benchmark: importing a large
 * SysEx file, saving the bank and loading it back. The banks are filled with computed bytes, and
 * the SysEx data is built from such a bank mixed with unrelated messages. Each benchmark prepares
 * its data before its timed loop, and all of them write to one temporary folder.
 */
#include "model/SoundDump.h"
#include "model/SysExFile.h"
#include "model/XSynthesizer.h"
#include "util/FileBytes.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

// Created on first use and deleted with its files when the program exits normally.
QTemporaryDir& Folder() {
    static QTemporaryDir instance;
    return instance;
}

void FillBank(XSynthesizer& synthesizer) {
    for (int index = 0; index < PatchCount; ++index) {
        // The cast keeps the low eight bits; byte 5 of patch 2 becomes 2 * 9 + 5 = 23.
        for (int byte = 0; byte < PatchByteCount; ++byte)
            synthesizer.Patches[index].Data[byte] = static_cast<std::uint8_t>(index * 9 + byte);
        synthesizer.Patches[index].Name = QStringLiteral("Bench Patch %1").arg(index);
    }
}

// Sound dumps for every slot and the edit buffer among messages of other devices and kinds:
// a long foreign dump, a short universal message and a sound request.
QByteArray MixedSysEx(qsizetype size) {
    XSynthesizer source;
    FillBank(source);
    QByteArray pattern = ExportBank(source) + ExportPatch(source, 0);
    pattern += QByteArray::fromHex("F07E7F0601F7");
    pattern += '\xF0' + QByteArray(500, '\x11') + '\xF7';
    pattern += QByteArray::fromHex("F03E1900007FF7");
    QByteArray data;
    data.reserve(size + pattern.size());
    // Appends whole patterns so that no message is cut off; the result can therefore exceed size
    // by less than one pattern, which the reserve above allows for.
    while (data.size() < size)
        data += pattern;
    return data;
}

QString SysExFileOf(std::int64_t miB) {
    const QString path = Folder().filePath(QStringLiteral("mixed-%1.syx").arg(miB));
    // The library may call a benchmark several times to settle its iteration count, so each size
    // is written once and reused.
    if (!QFile::exists(path))
        WriteFileBytes(path, MixedSysEx(miB * 1024 * 1024));
    return path;
}

void ImportSysExFileOfMiB(benchmark::State& state) {
    const QString path = SysExFileOf(state.range(0));
    XSynthesizer synthesizer;
    int imported = 0;
    for (auto _ : state) {
        const XImportResult result = ImportSysExFile(synthesizer, path, 0);
        if (result.Stopped)
            throw std::logic_error("the benchmark data holds a bad checksum");
        imported = result.Imported;
        benchmark::DoNotOptimize(synthesizer.Patches[0].Tone());
    }
    state.counters["dumps"] = imported;
    // Counts the nominal size, slightly less than the file may hold.
    state.SetBytesProcessed(state.iterations() * state.range(0) * 1024 * 1024);
}
BENCHMARK(ImportSysExFileOfMiB)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void SaveBank(benchmark::State& state) {
    XSynthesizer synthesizer;
    FillBank(synthesizer);
    synthesizer.PatchFile = Folder().filePath(QStringLiteral("bench.cvb"));
    for (auto _ : state)
        synthesizer.SaveBank();
}
BENCHMARK(SaveBank)->Unit(benchmark::kMicrosecond);

void LoadBank(benchmark::State& state) {
    XSynthesizer synthesizer;
    FillBank(synthesizer);
    synthesizer.PatchFile = Folder().filePath(QStringLiteral("bench.cvb"));
    // Writes the file untimed, so this benchmark also runs when a filter leaves SaveBank out.
    synthesizer.SaveBank();
    for (auto _ : state) {
        synthesizer.LoadBank();
        benchmark::DoNotOptimize(synthesizer.Patches[11].Reverb());
    }
}
BENCHMARK(LoadBank)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
