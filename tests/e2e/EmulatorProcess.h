#pragma once

#include "model/XPatch.h"
#include "support/ProgramProcess.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The real corvanel-emu as a child process on the current MIDI system: its output is its trace,
// and its input is its panel. Its ports are open once Start returns.
class EmulatorProcess : public ProgramProcess {
public:
    // Its ports as JACK names them. JACK keeps the first client's name and numbers the second:
    // the emulator opens its output first, so the editor reads from the plain name and sends to
    // the numbered one.
    static inline const QString OutputPort = QStringLiteral("Corvanel Emulator:Corvanel Emulator");
    static inline const QString InputPort =
        QStringLiteral("Corvanel Emulator-01:Corvanel Emulator");

    EmulatorProcess() : ProgramProcess(QStringLiteral("tools/corvanel-emu")) {}

    // Starts it with Arguments and waits for its "ready" line; raises std::runtime_error with
    // its error output when it exits or does not get ready in time.
    void Start(const QStringList& arguments);

    // Writes one line to the panel.
    void Command(const QString& line) { Write(line); }
    // The parameter bytes of a memory (A1 to C4) or of the edit buffer ("edit"), as the
    // panel's show command prints them. Raises std::runtime_error when no answer comes.
    QMap<QString, int> Show(const QString& target);
    // The same values for a patch, to compare with Show.
    static QMap<QString, int> Values(const XPatch& patch);
};
