#include "interface/ErrorGuard.h"
#include "interface/ScriptedModal.h"

#include <QEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// An object whose event handler forgot its guard.
class Unguarded : public QObject {
protected:
    bool event(QEvent* Event) override {
        if (Event->type() == QEvent::User)
            throw std::runtime_error("Device is busy");
        return QObject::event(Event);
    }
};

} // namespace

TEST(TApplication, AnExceptionThatEscapesAHandlerReachesTheMessageBoxAndTheLoopGoesOn) {
    ScriptedModal Script;
    Unguarded Receiver;
    QEvent Sent(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&Receiver, &Sent));
    QCoreApplication::postEvent(&Receiver, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(Script.Messages, QStringList({"Device is busy", "Device is busy"}));
}

// This program needs the application object of the program itself, so it has its own main.
int main(int argc, char** argv) {
    QTemporaryDir ConfigHome;
    qputenv("XDG_CONFIG_HOME", ConfigHome.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication Application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
