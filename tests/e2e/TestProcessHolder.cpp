// Starts what an end-to-end test starts (a JACK server, an X server, a session bus with the
// accessibility bus that the editor brings up, the emulator and the editor), prints
// "ready PID GROUP" and waits to be killed. KilledTestCleanupTest kills it as the ctest timeout
// kills a test and looks at what is left.
#include "EditorProcess.h"
#include "EmulatorProcess.h"
#include "SessionBus.h"
#include "StoredDevices.h"
#include "TestBanks.h"
#include "VirtualDisplay.h"
#include "support/ChildReaper.h"
#include "support/JackServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toLocal8Bit());
    QCoreApplication application(argc, argv);
    JackServer server;
    server.MakeDefault();
    VirtualDisplay display;
    SessionBus bus;
    StoreDevices(EmulatorProcess::OutputPort, EmulatorProcess::InputPort);
    const QString bank = folder.filePath(QStringLiteral("bank.cvb"));
    WriteBank(bank, VariedBank(1));
    EmulatorProcess emulator;
    emulator.Start({QStringLiteral("--bank"), bank});
    EditorProcess editor(display);
    editor.Start({bank}, bus.Environment());
    bus.AccessibilityAddress();
    std::cout << "ready " << getpid() << ' ' << ChildReaper::Group() << std::endl;
    while (true)
        pause();
}
