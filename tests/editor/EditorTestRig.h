#pragma once

#include "editor/TEditorForm.h"
#include "editor/XPatchButton.h"
#include "editor/model/SoundDump.h"
#include "editor/model/XSynthesizer.h"
#include "interface/ScriptedModal.h"
#include "interface/controls/XSection.h"
#include "interface/params/XParamButton.h"
#include "interface/params/XParamCombo.h"
#include "interface/params/XParamEdit.h"
#include "interface/params/XParamSlider.h"
#include "midi/InProcessMidiService.h"
#include "util/Clock.h"
#include "util/XRegistry.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using Messages = std::vector<Bytes>;

// The synthesizer's side of the in-process MIDI service: device 0 of each direction is the
// synthesizer, input device 1 a keyboard for the thru port.
inline constexpr int SynthDevice = 0;
inline constexpr int KeyboardDevice = 1;

// One editor over the in-process MIDI service, scripted dialogs, a clock that never really
// waits and an empty settings store.
class EditorRig : public ::testing::Test {
protected:
    EditorRig() {
        Service->SetDevices({"Synth", "Keyboard"}, {"Synth"});
        ClearStore();
    }
    ~EditorRig() override {
        Form.reset();
        ClearStore();
    }

    static void ClearStore() {
        QSettings Store(QSettings::NativeFormat, QSettings::UserScope, "Quillvane", "Corvanel");
        Store.clear();
        Store.sync();
    }

    static std::unique_ptr<XRegistry> OpenStore() {
        auto Registry = std::make_unique<XRegistry>();
        Registry->OpenKey("\\Software\\Quillvane\\Corvanel");
        return Registry;
    }

    static void Store(const QString& Group, const QString& Name, const QString& Value) {
        OpenStore()->WriteGroupString(Group, Name, Value);
    }
    static void Store(const QString& Group, const QString& Name, int Value) {
        OpenStore()->WriteGroupInteger(Group, Name, Value);
    }
    static QString Stored(const QString& Group, const QString& Name) {
        return OpenStore()->ReadGroupString(Group, Name, "(missing)");
    }

    // A bank file in the test's folder, written by the model, with patch B2 made recognisable.
    QString WriteBank(const QString& Name) {
        XSynthesizer Bank;
        Bank.PatchFile = Folder.filePath(Name);
        Bank.Patches[5].Registration = 99;
        Bank.Patches[5].Name = "Cellos";
        Bank.SaveBank();
        return Bank.PatchFile;
    }

    TEditorForm& Start(const QStringList& Arguments = {"corvanel"}) {
        Form.reset();
        Form = std::make_unique<TEditorForm>(nullptr, Arguments);
        return *Form;
    }

    // Starts with a bank file and the synthesizer stored as input and output.
    TEditorForm& StartConnected() {
        Store("MIDI", "Input", "Synth");
        Store("MIDI", "Output", "Synth");
        return Start({"corvanel", WriteBank("bank.cvb")});
    }

    // What has left for the synthesizer since the last call.
    Messages SentSinceLast() {
        Messages All = Service->Sent(SynthDevice);
        Messages Fresh(All.begin() + std::ptrdiff_t(SeenMessages), All.end());
        SeenMessages = All.size();
        return Fresh;
    }

    // Delivers Incoming at Device and lets the window thread apply what was queued.
    void Receive(int Device, Bytes Incoming) {
        Service->Inject(Device, std::move(Incoming));
        Service->WaitUntilDelivered();
        QCoreApplication::processEvents();
    }

    template <typename Binder> Binder& Row(const QString& Name) {
        for (IParam* Param : Form->Binders) {
            auto* Found = dynamic_cast<Binder*>(Param);
            if (Found && Found->objectName() == Name)
                return *Found;
        }
        throw std::runtime_error("no row " + Name.toStdString());
    }

    XParamButton& EnsembleSwitch() {
        for (IParam* Param : Form->Binders) {
            if (auto* Found = dynamic_cast<XParamButton*>(Param))
                return *Found;
        }
        throw std::runtime_error("no switch");
    }

    XPatchButton& Slot(int Index) { return *Form->PatchButtons[Index]; }
    QString Title() const { return Form->BankTitle->Caption; }

    static Bytes ProgramChange(int Slot) { return {0xC0, std::uint8_t(Slot)}; }
    Bytes EditBufferDump(int Slot) const {
        return BuildDump(Form->Synthesizer->Patches[Slot], EditBufferNumber, 0);
    }

    std::shared_ptr<InProcessMidiService> Service = std::make_shared<InProcessMidiService>();
    ScopedMidiService InstalledService{Service};
    ScopedClock InstalledClock{std::make_shared<ManualClock>()};
    ScriptedModal Dialogs;
    QTemporaryDir Folder;
    std::unique_ptr<TEditorForm> Form;
    std::size_t SeenMessages = 0;
};
