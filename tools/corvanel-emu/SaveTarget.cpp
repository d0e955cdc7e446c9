/*
 * Tests before a session whether the bank can be written, and writes it afterwards. Both go
 * through UseForWriting, so the test meets the same path handling as the save.
 */
#include "SaveTarget.h"

#include "Emulator.h"
#include "util/ArgumentNames.h"
#include "util/FileBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <exception>
#include <sys/stat.h>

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

// A path that stat cannot read counts as no folder, so a new file name passes on to the probe.
bool IsFolder(const QString& path) {
    struct stat status {};
    return stat(ArgumentBytes(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

void CheckSaveTarget(const QString& path) {
    if (IsFolder(path))
        RaiseFileError("save to", ShownName(path), QStringLiteral("It is a folder."));
    try {
        UseForWriting(path, [](const QString& spelled) {
            Probe(spelled);
            // Reached only when Probe succeeded; its own error leaves CheckSaveTarget instead.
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
