#include "editor/TEditorForm.h"
#include "editor/model/XSynthesizer.h"
#include "interface/Modal.h"
#include "interface/controls/XSection.h"
#include "util/ProcessTexts.h"

#include <QFileInfo>
#include <utility>

namespace {

const QString BankExtension = QStringLiteral("cvb");

TFileRequest BankRequest(const QString& Title, const QString& FileName) {
    return {Title, PatchFileFilter, BankExtension, FileName};
}

void ShowTitle(XSection& Title, const QString& Text) {
    Title.Caption = Text;
    Title.repaint();
}

} // namespace

QString TEditorForm::BankFileName() const {
    return QFileInfo(Synthesizer->PatchFile).fileName();
}

void TEditorForm::UpdateModifiedMarker() {
    if (!BankTitle)
        return;
    const QString Text = BankTitle->Caption.trimmed();
    const bool Marked = Text.startsWith(QLatin1Char('*'));
    if (Modified() && !Marked)
        ShowTitle(*BankTitle, QLatin1Char('*') + Text);
    else if (!Modified() && Marked)
        ShowTitle(*BankTitle, Text.mid(1));
}

void TEditorForm::ReadBankFile() {
    const QString PreviousTitle = BankTitle->Caption;
    ShowTitle(*BankTitle, BankFileName());
    try {
        Synthesizer->LoadBank();
    } catch (...) {
        ShowTitle(*BankTitle, PreviousTitle);
        throw;
    }
}

void TEditorForm::LoadBankFromFile(bool SendCurrent) {
    ReadBankFile();
    RefreshControls(SendCurrent);
}

// A file that cannot be read leaves the bank, its path and its title as they were, so that a
// later save does not put the old bank under the new name.
void TEditorForm::LoadBankDialog(QObject* Sender) {
    SavePrompt();
    const QString Chosen =
        Modal::Current().OpenFile(BankRequest(QStringLiteral("Load Bank"), Synthesizer->PatchFile));
    if (Chosen.isEmpty())
        return;
    const QString Previous = std::exchange(Synthesizer->PatchFile, Chosen);
    try {
        ReadBankFile();
    } catch (...) {
        Synthesizer->PatchFile = Previous;
        throw;
    }
    RefreshControls(Sender != nullptr);
}

void TEditorForm::SavePrompt() {
    if (!Modified())
        return;
    const QString Question =
        QStringLiteral("Do you want to save bank ") + BankFileName() + QLatin1Char('?');
    if (Modal::Current().AskYesNo(Question))
        SaveBankDialog();
}

// A failed write keeps the bank marked modified under its old path.
void TEditorForm::SaveBankDialog() {
    const QString Chosen =
        Modal::Current().SaveFile(BankRequest(QStringLiteral("Save Bank"), Synthesizer->PatchFile));
    if (Chosen.isEmpty())
        return;
    const QString Previous = std::exchange(Synthesizer->PatchFile, Chosen);
    try {
        Synthesizer->SaveBank();
    } catch (...) {
        Synthesizer->PatchFile = Previous;
        throw;
    }
    Synthesizer->Multi->Modified = false;
    UpdateModifiedMarker();
    ShowTitle(*BankTitle, BankFileName());
}
