#include "editor/EditorSettings.h"
#include "editor/TEditorForm.h"
#include "interface/controls/XSection.h"
#include "interface/services/Modal.h"
#include "model/SysExFile.h"
#include "model/XSynthesizer.h"
#include "msgbox/TMsgBox.h"
#include "util/ProcessTexts.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>
#include <utility>

namespace {

const QString BankExtension = QStringLiteral("cvb");

TFileRequest BankRequest(const QString& title, const QString& fileName) {
    return {title, PatchFileFilter, BankExtension, fileName};
}

bool IsSysExPath(const QString& path) {
    return QFileInfo(path).suffix().compare(QStringLiteral("syx"), Qt::CaseInsensitive) == 0;
}

[[noreturn]] void RaiseNoDump(const QString& path, const XImportResult& result) {
    QString text = QStringLiteral("\"%1\" is not a bank file: it holds no valid sound dump.")
                       .arg(QDir::toNativeSeparators(path));
    if (result.Stopped)
        text += QLatin1Char('\n') + result.ErrorText;
    throw std::runtime_error(text.toStdString());
}

} // namespace

QString TEditorForm::BankFileName() const {
    return QFileInfo(Synthesizer->PatchFile).fileName();
}

void TEditorForm::ShowBankName(const QString& name) {
    ShownBankName = name;
    UpdateModifiedMarker();
}

// The marker comes from Modified alone, never from the text shown, so that a file whose name
// starts with "*" still shows it.
void TEditorForm::UpdateModifiedMarker() {
    if (!BankTitle)
        return;
    const QString text = (Modified() ? QStringLiteral("*") : QString()) + ShownBankName +
                         (Comparing ? QStringLiteral(" (compare)") : QString());
    // A screen reader hears the star that marks the bank modified in words.
    BankTitle->setAccessibleName(ShownBankName +
                                 (Modified() ? QStringLiteral(", modified") : QString()) +
                                 (Comparing ? QStringLiteral(" (compare)") : QString()));
    if (BankTitle->Caption == text)
        return;
    BankTitle->Caption = text;
    BankTitle->repaint();
}

void TEditorForm::ReadBankFile() {
    if (IsSysExPath(Synthesizer->PatchFile)) {
        ReadSysExAsBank();
        return;
    }
    const XReadReport report = Synthesizer->LoadBank();
    // Marked, so that a save writes the patches that were read with defaults whole.
    if (!report.Empty())
        Synthesizer->Multi->Modified = true;
    ShowBankName(BankFileName());
    StartHistory();
    if (!report.Empty())
        Modal::Current().ShowMessage(report.TextFor(Synthesizer->PatchFile));
}

// Dumps are taken into a fresh bank the way "Import Patch/Bank" reads them, and the window
// keeps no bank path: a later save asks for a bank file instead of writing text over the dumps.
// A file with content but not one dump leaves the bank as it was.
void TEditorForm::ReadSysExAsBank() {
    const QString path = Synthesizer->PatchFile;
    XSynthesizer fresh;
    const XImportResult result = ImportSysExFile(fresh, path, CurrentIndex);
    if (result.Imported == 0 && QFileInfo(path).size() > 0)
        RaiseNoDump(path, result);
    Synthesizer->Patches = fresh.Patches;
    Synthesizer->PatchFile.clear();
    Synthesizer->Multi->Modified = true;
    ShowBankName(QString());
    StartHistory();
    if (!result.Report.Empty())
        Modal::Current().ShowMessage(result.Report.TextFor(path));
    if (result.Stopped)
        ShowError(result.ErrorText);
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
    const QString previous = std::exchange(Synthesizer->PatchFile, AbsoluteBankPath(chosen));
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

// A failed write keeps the bank marked modified under its old path. A bank file never goes
// over System Exclusive dumps, which "Export Bank" writes.
void TEditorForm::SaveBankDialog() {
    const QString chosen =
        Modal::Current().SaveFile(BankRequest(QStringLiteral("Save Bank"), Synthesizer->PatchFile));
    if (chosen.isEmpty())
        return;
    if (IsSysExPath(chosen))
        throw std::runtime_error(
            QStringLiteral("\"%1\" is a System Exclusive file: save the bank as a .cvb file, or "
                           "use \"Export Bank\" for dumps.")
                .arg(QDir::toNativeSeparators(chosen))
                .toStdString());
    const QString previous = std::exchange(Synthesizer->PatchFile, AbsoluteBankPath(chosen));
    try {
        Synthesizer->SaveBank();
    } catch (...) {
        Synthesizer->PatchFile = previous;
        throw;
    }
    Synthesizer->Multi->Modified = false;
    ShowBankName(BankFileName());
}
