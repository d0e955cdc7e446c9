#pragma once

#include "EditorTestRig.h"
#include "interface/controls/XButton.h"
#include "msgbox/TMsgBox.h"
#include "support/SynthPeer.h"

#include <QApplication>
#include <QLabel>
#include <functional>

// An editor connected to the synthesizer peer, which answers whenever the editor sleeps. Waits
// are the sleeps of SysExDelay, the other sleeps are the looks for a reply and the time a dump
// travels; the clock never really sleeps.
class TransferRig : public EditorRig {
protected:
    static constexpr int Delay = 25;

    TransferRig() {
        // Every byte differs from the editor's default bank and from the other slots.
        for (int slot = 0; slot < PatchCount; ++slot) {
            XPatch patch;
            ResetPatch(patch, slot);
            for (int byte = 0; byte < PatchByteCount; ++byte)
                patch.Data[byte] = std::uint8_t(10 + slot * 5 + byte);
            Synth.SetMemory(slot, patch);
        }
        StartConnected();
        Form->Synthesizer().SysExDelay = Delay;
        WaitingClock->OnSleep = [this](int milliseconds) {
            if (milliseconds == Delay) {
                ++Waits;
                SentAtWait.push_back(Service->Sent(SynthDevice).size() - SeenMessages);
                if (OnWait)
                    OnWait(Waits);
            } else {
                ++ShortSleeps;
                if (OnShortSleep)
                    OnShortSleep(ShortSleeps);
            }
            Synth.Serve();
        };
        SentSinceLast();
    }

    void Click(const QString& caption) {
        for (XButton* button : Form->ActionButtons()) {
            if (button->Caption == caption)
                return button->Click();
        }
        throw std::runtime_error("no action button " + caption.toStdString());
    }

    // The text of the progress box on the screen, or "(none)".
    static QString ProgressText() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = dynamic_cast<TMsgBox*>(window);
            if (box && box->isVisible() && !box->OkButton())
                return box->Label()->text();
        }
        return "(none)";
    }

    XPatch& Patch(int slot) { return Form->Synthesizer().Patches[slot]; }
    bool Modified() const { return Form->Synthesizer().Modified; }
    // Milliseconds on the rig's clock since the last call.
    std::int64_t Elapsed() {
        const std::int64_t now = WaitingClock->TickCount();
        return now - std::exchange(LastTick, now);
    }
    static Bytes Request(int number) { return BuildRequest(number, 0); }

    std::shared_ptr<ManualClock> WaitingClock = std::make_shared<ManualClock>();
    ScopedClock InstalledWaitingClock{WaitingClock};
    SynthPeer Synth{*Service, SynthDevice, SynthDevice};
    int Waits = 0;
    int ShortSleeps = 0;
    std::int64_t LastTick = 0;
    // How many messages had left since the last SentSinceLast at each wait.
    std::vector<std::size_t> SentAtWait;
    std::function<void(int wait)> OnWait;
    std::function<void(int sleep)> OnShortSleep;
};

inline Bytes PatchBytes(const XPatch& patch) {
    return Bytes(patch.Data.begin(), patch.Data.end());
}
