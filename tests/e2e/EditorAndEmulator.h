#pragma once

#include "EditorProcess.h"
#include "EmulatorProcess.h"
#include "VirtualDisplay.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

// The real editor on its own X server against the real emulator on the test's JACK server; the
// editor finds the emulator's ports by the names stored from an earlier run, and sends at a SysEx
// Delay of 20 ms. A failing test keeps the emulator's trace beside its screenshot.
class EditorAndEmulator : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString Path(const QString& name) const { return Folder.filePath(name); }

    // The emulator with its arguments, then the editor on Path("editor.cvb") with Environment
    // added. Start-up ends once the editor has put A1 into the edit buffer.
    void StartBoth(const QStringList& emulatorArguments,
                   std::map<QString, QString> environment = {});

    QTemporaryDir Folder;
    VirtualDisplay Display;
    EmulatorProcess Emulator;
    EditorProcess Editor{Display};
};
