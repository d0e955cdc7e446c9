#pragma once

#include "editor/TEditorForm.h"
#include "editor/XEditorMidi.h"
#include "editor/XPatchButton.h"
#include "editor/XTransferController.h"
#include "interface/controls/XSection.h"
#include "interface/params/XParamButton.h"
#include "interface/params/XParamCombo.h"
#include "interface/params/XParamEdit.h"
#include "interface/params/XParamSlider.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "support/InProcessMidiService.h"
#include "support/ScriptedModal.h"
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
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Quillvane", "Corvanel");
        store.clear();
        store.sync();
    }

    static std::unique_ptr<XRegistry> OpenStore() {
        auto registry = std::make_unique<XRegistry>();
        registry->OpenKey("\\Software\\Quillvane\\Corvanel");
        return registry;
    }

    static void Store(const QString& group, const QString& name, const QString& value) {
        OpenStore()->WriteGroupString(group, name, value);
    }
    static void Store(const QString& group, const QString& name, int value) {
        OpenStore()->WriteGroupInteger(group, name, value);
    }
    static QString Stored(const QString& group, const QString& name) {
        return OpenStore()->ReadGroupString(group, name, "(missing)");
    }

    // A bank file in the test's folder, written by the model, with patch B2 made recognisable.
    QString WriteBank(const QString& name) {
        XSynthesizer bank;
        bank.PatchFile = Folder.filePath(name);
        bank.Patches[5].Registration() = 99;
        bank.Patches[5].Name = "Cellos";
        bank.SaveBank();
        return bank.PatchFile;
    }

    TEditorForm& Start(const QStringList& arguments = {"corvanel"}) {
        Form.reset();
        Form = std::make_unique<TEditorForm>(FormService, nullptr, arguments);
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
        Messages all = Service->Sent(SynthDevice);
        Messages fresh(all.begin() + std::ptrdiff_t(SeenMessages), all.end());
        SeenMessages = all.size();
        return fresh;
    }

    // Delivers Incoming at Device and lets the window thread apply what was queued.
    void Receive(int device, Bytes incoming) {
        Service->Inject(device, std::move(incoming));
        Service->WaitUntilDelivered();
        QCoreApplication::processEvents();
    }

    template <typename Binder> Binder& Row(const QString& name) {
        for (IParam* param : Form->Binders()) {
            auto* found = dynamic_cast<Binder*>(param);
            if (found && found->objectName() == name)
                return *found;
        }
        throw std::runtime_error("no row " + name.toStdString());
    }

    XParamButton& EnsembleSwitch() {
        for (IParam* param : Form->Binders()) {
            if (auto* found = dynamic_cast<XParamButton*>(param))
                return *found;
        }
        throw std::runtime_error("no switch");
    }

    XPatchButton& Slot(int index) { return *Form->PatchButtons()[index]; }
    QString Title() const { return Form->BankTitle()->Caption; }

    static Bytes ProgramChange(int slot) { return {0xC0, std::uint8_t(slot)}; }
    Bytes EditBufferDump(int slot) const {
        return BuildDump(Form->Synthesizer().Patches[slot], EditBufferNumber, 0);
    }

    std::shared_ptr<InProcessMidiService> Service = std::make_shared<InProcessMidiService>();
    // The service the window is made with: the in-process one unless a test gives another.
    std::shared_ptr<MidiService> FormService = Service;
    ScopedClock InstalledClock{std::make_shared<ManualClock>()};
    ScriptedModal Dialogs;
    QTemporaryDir Folder;
    std::unique_ptr<TEditorForm> Form;
    std::size_t SeenMessages = 0;
};
