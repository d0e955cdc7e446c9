#include "editor/TEditorForm.h"
#include "model/XSynthesizer.h"
#include "interface/services/Modal.h"
#include "interface/controls/XSection.h"
#include "util/ProcessTexts.h"

#include <QFileInfo>
#include <utility>

namespace {

const QString BankExtension = QStringLiteral("cvb");

TFileRequest BankRequest(const QString& title, const QString& fileName) {
    return {title, PatchFileFilter, BankExtension, fileName};
}

void ShowTitle(XSection& title, const QString& text) {
    title.Caption = text;
    title.repaint();
}

} // namespace

QString TEditorForm::BankFileName() const {
    return QFileInfo(Synthesizer->PatchFile).fileName();
}

void TEditorForm::UpdateModifiedMarker() {
    if (!BankTitle)
        return;
    const QString text = BankTitle->Caption.trimmed();
    const bool marked = text.startsWith(QLatin1Char('*'));
    if (Modified() && !marked)
        ShowTitle(*BankTitle, QLatin1Char('*') + text);
    else if (!Modified() && marked)
        ShowTitle(*BankTitle, text.mid(1));
}

void TEditorForm::ReadBankFile() {
    const QString previousTitle = BankTitle->Caption;
    ShowTitle(*BankTitle, BankFileName());
    try {
        Synthesizer->LoadBank();
    } catch (...) {
        ShowTitle(*BankTitle, previousTitle);
        throw;
    }
}

void TEditorForm::LoadBankFromFile(bool sendCurrent) {
    ReadBankFile();
    RefreshControls(sendCurrent);
}

// A file that cannot be read leaves the bank, its path and its title as they were, so that a
// later save does not put the old bank under the new name.
void TEditorForm::LoadBankDialog(QObject* sender) {
    SavePrompt();
    const QString chosen =
        Modal::Current().OpenFile(BankRequest(QStringLiteral("Load Bank"), Synthesizer->PatchFile));
    if (chosen.isEmpty())
        return;
    const QString previous = std::exchange(Synthesizer->PatchFile, chosen);
    try {
        ReadBankFile();
    } catch (...) {
        Synthesizer->PatchFile = previous;
        throw;
    }
    RefreshControls(sender != nullptr);
}

void TEditorForm::SavePrompt() {
    if (!Modified())
        return;
    const QString question =
        QStringLiteral("Do you want to save bank ") + BankFileName() + QLatin1Char('?');
    if (Modal::Current().AskYesNo(question))
        SaveBankDialog();
}

// A failed write keeps the bank marked modified under its old path.
void TEditorForm::SaveBankDialog() {
    const QString chosen =
        Modal::Current().SaveFile(BankRequest(QStringLiteral("Save Bank"), Synthesizer->PatchFile));
    if (chosen.isEmpty())
        return;
    const QString previous = std::exchange(Synthesizer->PatchFile, chosen);
    try {
        Synthesizer->SaveBank();
    } catch (...) {
        Synthesizer->PatchFile = previous;
        throw;
    }
    Synthesizer->Multi->Modified = false;
    UpdateModifiedMarker();
    ShowTitle(*BankTitle, BankFileName());
}
