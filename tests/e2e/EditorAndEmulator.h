#pragma once

#include "EditorProcess.h"
#include "EmulatorProcess.h"
#include "VirtualDisplay.h"

#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <optional>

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

    // Clicks At until Line follows the click in the emulator's trace; a click that comes before
    // the window takes input is lost, and is repeated.
    std::optional<qsizetype> ClickUntil(QPoint at, const QString& line);

    QTemporaryDir Folder;
    VirtualDisplay Display;
    EmulatorProcess Emulator;
    EditorProcess Editor{Display};
};
