#include "SaveTarget.h"

#include "Emulator.h"
#include "util/FileBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <exception>

void CheckSaveTarget(const QString& path) {
    if (QFileInfo(path).isDir())
        RaiseFileError("save to", path, QStringLiteral("It is a folder."));
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly))
        RaiseFileError("save to", path, probe.errorString());
    probe.cancelWriting();
}

XSaveOutcome SaveMemories(XEmulator& emulator, const QString& path) {
    try {
        emulator.SaveBank(path);
        return {path, {}};
    } catch (const std::exception& error) {
        QTemporaryFile refuge(QDir::tempPath() + QStringLiteral("/corvanel-emu-XXXXXX.") +
                              QFileInfo(path).suffix());
        refuge.setAutoRemove(false);
        if (!refuge.open())
            RaiseFileError("create", refuge.fileTemplate(), refuge.errorString());
        refuge.close();
        emulator.SaveBank(refuge.fileName());
        return {refuge.fileName(), QString::fromStdString(error.what())};
    }
}
