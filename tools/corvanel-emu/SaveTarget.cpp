#include "SaveTarget.h"

#include "Emulator.h"
#include "util/ArgumentNames.h"
#include "util/FileBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <exception>

namespace {

// Ends the probe's write before anything takes the place of the target; no std::exception, so
// that it passes the name rewriting of UseForWriting untouched.
struct XProbeDone {};

void Probe(const QString& path) {
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly))
        RaiseFileError("save to", path, probe.errorString());
    probe.cancelWriting();
}

} // namespace

void CheckSaveTarget(const QString& path) {
    // A FIFO or a device would take the final save as a write of its own, which waits for a
    // reader or goes nowhere; only a regular file (or none yet) is a place for the memories.
    UseForReading(path, [](const QString& spelled) { CheckRegularFile("save to", spelled); });
    try {
        UseForWriting(path, [](const QString& spelled) {
            Probe(spelled);
            throw XProbeDone{};
        });
    } catch (const XProbeDone&) {
    }
}

XSaveOutcome SaveMemories(XEmulator& emulator, const QString& path) {
    try {
        UseForWriting(path, [&](const QString& spelled) { emulator.SaveBank(spelled); });
        return {ShownName(path), {}};
    } catch (const std::exception& error) {
        // The suffix is carried over because SaveBank chooses the format by extension.
        QTemporaryFile refuge(QDir::tempPath() + QStringLiteral("/corvanel-emu-XXXXXX.") +
                              QFileInfo(ShownName(path)).suffix());
        // Otherwise the file would be deleted when refuge goes out of scope, and the memories with
        // it.
        refuge.setAutoRemove(false);
        if (!refuge.open())
            RaiseFileError("create", refuge.fileTemplate(), refuge.errorString());
        refuge.close();
        emulator.SaveBank(refuge.fileName());
        return {refuge.fileName(), QString::fromStdString(error.what())};
    }
}
