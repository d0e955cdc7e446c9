#include "EditorProcess.h"
#include "EmulatorProcess.h"
#include "StoredDevices.h"
#include "TestBanks.h"
#include "TestLogs.h"
#include "VirtualDisplay.h"
#include "support/JackServer.h"
#include "util/FileBytes.h"
#include "util/XRegistry.h"

#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

using namespace std::chrono_literals;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);

// The message boxes of the window system carry the program's name; the program's own boxes
// their text.
const QString Prompt = QStringLiteral("^Corvanel$");
const QString SaveDialog = QStringLiteral("^Save Bank");
const QString ErrorBox = QStringLiteral("^Error");
const QString ReceivingBox = QStringLiteral("^Receiving Bank");
const QString MainWindow = QStringLiteral("^Corvanel Editor");
constexpr int ReceiveBankRow = 2;
// The number field of Tone, beside its label in the first row of the second column.
const QPoint ToneField{159 + 87 + 20, 36 + 8};
// The progress box's Cancel button, in the box: centred, 12 pixels above its bottom edge.
const QPoint CancelButton{128, 128 - 1 - 12 - 12};

// Asks Window to close as a window manager's close button does (WM_DELETE_WINDOW).
void AskToClose(const VirtualDisplay& display, const QString& window) {
    xcb_connection_t* connection = xcb_connect(display.Name().toLatin1().constData(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return found;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window.toUInt();
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Checked, so that the server has taken the event before the connection goes.
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_send_event_checked(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                                           reinterpret_cast<const char*>(&message)));
    EXPECT_EQ(error, nullptr) << "window " << window.toStdString();
    free(error);
    xcb_disconnect(connection);
}

// The real editor against the real emulator, a bank file of its own; Arguments go to the
// emulator.
class PromptsEndToEnd : public ::testing::Test {
protected:
    void StartBoth(const QStringList& arguments) {
        StoreDevices(EmulatorProcess::OutputPort, EmulatorProcess::InputPort);
        XRegistry registry;
        registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
        registry.WriteGroupInteger("MIDI", "SysExDelay", 20);
        WriteBank(BankPath(), VariedBank(3));
        Saved = ReadFileBytes(BankPath());
        Emulator.Start(arguments);
        const qsizetype from = Emulator.Mark();
        Editor.Start({BankPath()});
        ASSERT_TRUE(Emulator.WaitForLine("dump stored in Edit Buffer", from, 30s));
    }

    void TearDown() override {
        if (HasFailure())
            Emulator.SaveOutput(TestLogPath("-emulator.txt"));
    }

    QString BankPath() const { return Folder.filePath("bank.cvb"); }

    // The editor window as it is now: its first one may have been made again since the start.
    QString MainWindowNow() const { return Editor.WaitForWindow(MainWindow, 5s); }

    // Asks the editor to close until Wanted shows (a request before the window takes input is
    // lost); its id, or empty.
    QString Close(const QString& wanted) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            AskToClose(Display, MainWindowNow());
            if (const QString shown = Editor.WaitForWindow(wanted, 5s); !shown.isEmpty())
                return shown;
        }
        return {};
    }

    // Presses Keys in the editor window; answers whether the emulator then heard Heard.
    bool Typed(const QString& keys, const QString& heard) {
        const qsizetype from = Emulator.Mark();
        Editor.Key(MainWindowNow(), keys);
        return Emulator.WaitForLine(heard, from, 10s).has_value();
    }

    // Types Value into Tone's number field and enters it; answers whether the emulator heard
    // it, which shows that the editor took it (and marked the bank modified).
    bool EnterTone(const QString& value) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            Editor.Click(ToneField);
            for (int key = 0; key < 4; ++key)
                Editor.Key(MainWindowNow(), "BackSpace");
            Editor.Type(MainWindowNow(), value);
            if (Typed("Return", "CC 76 Tone " + value))
                return true;
        }
        return false;
    }

    // Clicks Receive Bank until its progress box shows.
    QString StartReceive() {
        for (int attempt = 0; attempt < 10; ++attempt) {
            Editor.Click(EditorProcess::ActionCentre(ReceiveBankRow));
            if (const QString box = Editor.WaitForWindow(ReceivingBox, 3s); !box.isEmpty())
                return box;
        }
        return {};
    }

    QTemporaryDir Folder;
    QByteArray Saved;
    VirtualDisplay Display;
    EmulatorProcess Emulator;
    // Last, so that the editor goes before the emulator's ports and the display.
    EditorProcess Editor{Display};
};

// Escape at the prompt, closing the prompt, and Yes followed by a cancelled Save Bank dialog
// each keep the window and the edits; No then closes it, and the file was never written.
TEST_F(PromptsEndToEnd, ThePromptBeforeClosingCanBeCancelled) {
    ASSERT_NO_FATAL_FAILURE(StartBoth({}));
    ASSERT_TRUE(EnterTone("44"));
    const struct {
        const char* Name;
        std::function<void(const QString& prompt)> Answer;
    } cancels[] = {
        {"Escape", [&](const QString& prompt) { Editor.Key(prompt, "Escape"); }},
        {"closing the prompt", [&](const QString& prompt) { AskToClose(Display, prompt); }},
        {"Yes, then Escape in the Save Bank dialog",
         [&](const QString& prompt) {
             Editor.Key(prompt, "y");
             const QString dialog = Editor.WaitForWindow(SaveDialog, 10s);
             ASSERT_FALSE(dialog.isEmpty()) << "no Save Bank dialog";
             Editor.Key(dialog, "Escape");
             EXPECT_TRUE(Editor.WaitUntilGone(SaveDialog, 10s));
         }},
    };
    for (const auto& cancel : cancels) {
        SCOPED_TRACE(cancel.Name);
        const QString prompt = Close(Prompt);
        ASSERT_FALSE(prompt.isEmpty()) << "no save prompt";
        cancel.Answer(prompt);
        EXPECT_TRUE(Editor.WaitUntilGone(Prompt, 10s));
        QThread::msleep(300);
        EXPECT_TRUE(Editor.Running());
        EXPECT_FALSE(Editor.WaitForWindow(MainWindow, 1s).isEmpty()) << "the window closed";
    }
    const QString prompt = Close(Prompt);
    ASSERT_FALSE(prompt.isEmpty()) << "the edits were lost: no prompt";
    Editor.Key(prompt, "n");
    EXPECT_EQ(Editor.WaitForExit(20s), 0);
    EXPECT_EQ(ReadFileBytes(BankPath()), Saved);
}

// The keys of the bank's history reach it from a number field that has the focus, and a number
// still being typed is entered first.
TEST_F(PromptsEndToEnd, UndoAndRedoWorkWithTheFocusInANumberField) {
    ASSERT_NO_FATAL_FAILURE(StartBoth({}));
    ASSERT_TRUE(EnterTone("44")) << "the field never took the value";
    for (int key = 0; key < 2; ++key)
        Editor.Key(MainWindowNow(), "BackSpace");
    Editor.Type(MainWindowNow(), "55");
    EXPECT_TRUE(Typed("ctrl+z", "CC 76 Tone 44")) << "55 entered, then undone";
    const QString before = QStringLiteral("CC 76 Tone %1").arg(VariedBank(3)[0].Tone());
    EXPECT_TRUE(Typed("ctrl+z", before));
    EXPECT_TRUE(Typed("ctrl+y", "CC 76 Tone 44"));
    EXPECT_TRUE(Typed("ctrl+shift+z", "CC 76 Tone 55"));
}

// A receive that got nothing marks nothing: closing afterwards asks nothing. A Cancel pressed
// with the mouse while the reply fails, and released on the button, shows no error box either.
TEST_F(PromptsEndToEnd, AFailedOrCancelledReceiveChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartBoth({"--silent"}));
    const QString box = StartReceive();
    ASSERT_FALSE(box.isEmpty()) << "no progress box";
    Display.Xdotool({"mousemove", "--window", box, QString::number(CancelButton.x()),
                     QString::number(CancelButton.y())});
    Display.Xdotool({"mousedown", "1"});
    // Held past the end of A1's wait for a reply, which gives up after 200 ms.
    QThread::msleep(1500);
    Display.Xdotool({"mouseup", "1"});
    EXPECT_TRUE(Editor.WaitUntilGone(ReceivingBox, 10s));
    EXPECT_TRUE(Editor.WaitForWindow(ErrorBox, 2s).isEmpty()) << "a cancel showed an error box";

    ASSERT_FALSE(StartReceive().isEmpty()) << "no second progress box";
    const QString error = Editor.WaitForWindow(ErrorBox, 20s);
    ASSERT_FALSE(error.isEmpty()) << "no error box for the silent synthesizer";
    Editor.Key(error, "Return");
    EXPECT_TRUE(Editor.WaitUntilGone(ErrorBox, 10s));
    EXPECT_TRUE(Editor.WaitUntilGone(ReceivingBox, 10s));

    AskToClose(Display, MainWindowNow());
    EXPECT_EQ(Editor.WaitForExit(20s), 0) << "closing asked to save a bank nothing changed";
}

} // namespace
