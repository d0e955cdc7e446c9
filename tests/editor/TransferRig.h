#pragma once

#include "EditorTestRig.h"
#include "ScriptedSynth.h"
#include "interface/controls/XButton.h"
#include "msgbox/TMsgBox.h"

#include <QApplication>
#include <QLabel>
#include <functional>

// An editor connected to the scripted synthesizer, which answers whenever the editor waits.
// Waits are the sleeps of SysExDelay; the clock never really sleeps.
class TransferRig : public EditorRig {
protected:
    static constexpr int Delay = 25;

    TransferRig() {
        StartConnected();
        Form->Synthesizer->SysExDelay = Delay;
        WaitingClock->OnSleep = [this](int Milliseconds) {
            if (Milliseconds == Delay) {
                ++Waits;
                SentAtWait.push_back(Service->Sent(SynthDevice).size() - SeenMessages);
                if (OnWait)
                    OnWait(Waits);
            }
            Synth.Serve();
        };
        SentSinceLast();
    }

    void Click(const QString& Caption) {
        for (XButton* Button : Form->ActionButtons) {
            if (Button->Caption == Caption)
                return Button->Click();
        }
        throw std::runtime_error("no action button " + Caption.toStdString());
    }

    // The text of the progress box on the screen, or "(none)".
    static QString ProgressText() {
        for (QWidget* Window : QApplication::topLevelWidgets()) {
            auto* Box = dynamic_cast<TMsgBox*>(Window);
            if (Box && Box->isVisible() && !Box->Button)
                return Box->Label->text();
        }
        return "(none)";
    }

    XPatch& Patch(int Slot) { return Form->Synthesizer->Patches[Slot]; }
    bool Modified() const { return Form->Synthesizer->Multi->Modified; }
    static Bytes Request(int Number) { return BuildRequest(Number, 0); }

    std::shared_ptr<ManualClock> WaitingClock = std::make_shared<ManualClock>();
    ScopedClock InstalledWaitingClock{WaitingClock};
    ScriptedSynth Synth{*Service, SynthDevice, SynthDevice};
    int Waits = 0;
    // How many messages had left since the last SentSinceLast at each wait.
    std::vector<std::size_t> SentAtWait;
    std::function<void(int Wait)> OnWait;
};

inline Bytes PatchBytes(const XPatch& Patch) {
    return Bytes(Patch.Bytes(), Patch.Bytes() + PatchByteCount);
}
