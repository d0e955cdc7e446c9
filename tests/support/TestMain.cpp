#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef CORVANEL_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

// Every test process gets a settings store and a data folder (where the library's index lives)
// of its own in folders that it removes at exit, so no test reads or writes the user's real
// settings or library. It gets a runtime folder of its own too:
// the sockets that D-Bus and the accessibility bus put there would otherwise be shared with
// other tests and the user's desktop (or fall back to one under the home folder).
int main(int argc, char** argv) {
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QTemporaryDir runtimeFolder;
    qputenv("XDG_RUNTIME_DIR", runtimeFolder.path().toLocal8Bit());
    qunsetenv("AT_SPI_BUS_ADDRESS");
#ifdef CORVANEL_TEST_GUI
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
