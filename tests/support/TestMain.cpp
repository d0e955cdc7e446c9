#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef CORVANEL_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

// Every test process gets a settings store of its own in a folder that it removes at exit, so
// no test reads or writes the user's real settings.
int main(int argc, char** argv) {
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
#ifdef CORVANEL_TEST_GUI
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
