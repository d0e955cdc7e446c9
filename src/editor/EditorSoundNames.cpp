/*
 * Ties the bank to the library database, both ways at the same path. ShowChangedBank runs
 * FollowSoundNames on the new bank before marking it changed, and passes the text it returns to
 * SayRenamed only after the controls are refreshed. MemoriesCarried hands transferred slots to a
 * recorder, which reports back through callbacks.
 */
#include "editor/TEditorForm.h"
#include "editor/XEditorMidi.h"
#include "editor/XMemoriesRecorder.h"
#include "editor/XSoundNames.h"
#include "interface/services/Modal.h"
#include "library/XLibraryDatabase.h"
#include "librarywindow/TLibraryForm.h"
#include "model/XSynthesizer.h"
#include "msgbox/TMsgBox.h"

#include <QDateTime>

QString TEditorForm::LibraryIndexPath() const {
    return LibraryDatabasePath.isEmpty() ? XLibraryDatabase::DefaultPath() : LibraryDatabasePath;
}

QString TEditorForm::FollowSoundNames(const XBank& before, XBank& bank) {
    XSoundNames names(IndexSounds(LibraryIndexPath()));
    names.Follow(before, bank);
    return names.Text();
}

void TEditorForm::SayRenamed(const QString& text) {
    if (!text.isEmpty())
        Modal::Current().ShowInformation(text);
}

// The synthesizer is known by the output its dumps go to and its Device ID.
XSynthesizerIdentity TEditorForm::SynthesizerIdentity() const {
    return {MidiSide->ChosenName(XDeviceSetting::Output), SynthesizerModel->DeviceID};
}

void TEditorForm::MemoriesCarried(int first, int end) {
    if (first >= end)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    XSynthesizerMemories memories;
    // End is excluded: first 3 and end 5 record slots 3 and 4, both with the same time.
    for (int slot = first; slot < end; ++slot)
        memories[std::size_t(slot)] =
            XSynthesizerMemory{SynthesizerModel->Patches[std::size_t(slot)].Data, now};
    // Made at the first transfer and kept; Library is tested inside the callback because that
    // window may not exist when a result comes.
    if (!MemoriesRecorder) {
        MemoriesRecorder = std::make_unique<XMemoriesRecorder>(this);
        MemoriesRecorder->OnRecorded = [this](const XSynthesizerIdentity& identity) {
            if (Library)
                Library->ShowSynthesizer(identity);
        };
        MemoriesRecorder->OnFailed = [this](const QString& text) { ShowError(text); };
    }
    MemoriesRecorder->Record(LibraryIndexPath(), SynthesizerIdentity(), memories);
}
