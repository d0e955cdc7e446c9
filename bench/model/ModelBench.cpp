#include "editor/model/SoundDump.h"
#include "editor/model/SysExFile.h"
#include "editor/model/XSynthesizer.h"
#include "util/FileBytes.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir Instance;
    return Instance;
}

void FillBank(XSynthesizer& Synthesizer) {
    for (int Index = 0; Index < PatchCount; ++Index) {
        for (int Byte = 0; Byte < PatchByteCount; ++Byte)
            Synthesizer.Patches[Index].Bytes()[Byte] = static_cast<std::uint8_t>(Index * 9 + Byte);
        Synthesizer.Patches[Index].Name = QStringLiteral("Bench Patch %1").arg(Index);
    }
}

// Sound dumps for every slot and the edit buffer among messages of other devices and kinds:
// a long foreign dump, a short universal message and a sound request.
QByteArray MixedSysEx(qsizetype Size) {
    XSynthesizer Source;
    FillBank(Source);
    QByteArray Pattern = ExportBank(Source) + ExportPatch(Source, 0);
    Pattern += QByteArray::fromHex("F07E7F0601F7");
    Pattern += '\xF0' + QByteArray(500, '\x11') + '\xF7';
    Pattern += QByteArray::fromHex("F03E1900007FF7");
    QByteArray Data;
    Data.reserve(Size + Pattern.size());
    while (Data.size() < Size)
        Data += Pattern;
    return Data;
}

QString SysExFileOf(std::int64_t MiB) {
    const QString Path = Folder().filePath(QStringLiteral("mixed-%1.syx").arg(MiB));
    if (!QFile::exists(Path))
        WriteFileBytes(Path, MixedSysEx(MiB * 1024 * 1024));
    return Path;
}

void ImportSysExFileOfMiB(benchmark::State& State) {
    const QString Path = SysExFileOf(State.range(0));
    XSynthesizer Synthesizer;
    int Imported = 0;
    for (auto _ : State) {
        const XImportResult Result = ImportSysExFile(Synthesizer, Path, 0);
        if (Result.Stopped)
            throw std::logic_error("the benchmark data holds a bad checksum");
        Imported = Result.Imported;
        benchmark::DoNotOptimize(Synthesizer.Patches[0].Tone);
    }
    State.counters["dumps"] = Imported;
    State.SetBytesProcessed(State.iterations() * State.range(0) * 1024 * 1024);
}
BENCHMARK(ImportSysExFileOfMiB)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void SaveBank(benchmark::State& State) {
    XSynthesizer Synthesizer;
    FillBank(Synthesizer);
    Synthesizer.PatchFile = Folder().filePath(QStringLiteral("bench.cvb"));
    for (auto _ : State)
        Synthesizer.SaveBank();
}
BENCHMARK(SaveBank)->Unit(benchmark::kMicrosecond);

void LoadBank(benchmark::State& State) {
    XSynthesizer Synthesizer;
    FillBank(Synthesizer);
    Synthesizer.PatchFile = Folder().filePath(QStringLiteral("bench.cvb"));
    Synthesizer.SaveBank();
    for (auto _ : State) {
        Synthesizer.LoadBank();
        benchmark::DoNotOptimize(Synthesizer.Patches[11].Reverb);
    }
}
BENCHMARK(LoadBank)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
