#include "interface/services/ErrorGuard.h"
#include "support/ScriptedModal.h"

#include <QEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// An object whose event handler forgot its guard.
class Unguarded : public QObject {
protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            throw std::runtime_error("Device is busy");
        return QObject::event(event);
    }
};

} // namespace

TEST(TApplication, AnExceptionThatEscapesAHandlerReachesTheMessageBoxAndTheLoopGoesOn) {
    ScriptedModal script;
    Unguarded receiver;
    QEvent sent(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &sent));
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(script.Messages, QStringList({"Device is busy", "Device is busy"}));
}

// This program needs the application object of the program itself, so it has its own main.
int main(int argc, char** argv) {
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
