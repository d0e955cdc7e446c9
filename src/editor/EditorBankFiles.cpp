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

QString TEditorForm::SpokenBankName() const {
    return ShownBankName.isEmpty() ? QStringLiteral("untitled") : ShownBankName;
}

// An untitled bank is saved next to the file it was read from, under that file's name; the
// first start looks in the user's home folder, where the examples are one click away.
QString TEditorForm::BankDialogFile(bool saving) const {
    if (!Synthesizer->PatchFile.isEmpty())
        return Synthesizer->PatchFile;
    if (UntitledSource.isEmpty())
        return QDir::homePath() + QLatin1Char('/');
    const QFileInfo source(UntitledSource);
    return source.absolutePath() + QLatin1Char('/') +
           (saving ? source.completeBaseName() + QLatin1Char('.') + BankExtension : QString());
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
    BankTitle->setAccessibleName(SpokenBankName() +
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
    UntitledSource.clear();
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
    UntitledSource = path;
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
    if (!SavePrompt())
        return;
    const QString chosen =
        Modal::Current().OpenFile(BankRequest(QStringLiteral("Load Bank"), BankDialogFile(false)));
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

// Yes that saves nothing (a cancelled dialog or a declined replace) stops the action as Cancel
// does; a failed write raises, which stops it too.
bool TEditorForm::SavePrompt() {
    if (!Modified())
        return true;
    const QString question =
        QStringLiteral("Do you want to save bank ") + SpokenBankName() + QLatin1Char('?');
    switch (Modal::Current().AskYesNoCancel(question)) {
    case TSaveAnswer::Yes:
        return SaveBankDialog();
    case TSaveAnswer::No:
        return true;
    case TSaveAnswer::Cancel:
        break;
    }
    return false;
}

// Ctrl+S: a bank with a file of its own goes there without a dialog.
void TEditorForm::SaveBankKey() {
    if (Busy.Busy())
        return;
    if (Synthesizer->PatchFile.isEmpty()) {
        SaveBankDialog();
        return;
    }
    WriteBankTo(Synthesizer->PatchFile);
}

// A failed write keeps the bank marked modified under its old path. A bank file never goes
// over System Exclusive dumps, which "Export Bank" writes.
bool TEditorForm::SaveBankDialog() {
    const QString chosen =
        Modal::Current().SaveFile(BankRequest(QStringLiteral("Save Bank"), BankDialogFile(true)));
    if (chosen.isEmpty())
        return false;
    if (IsSysExPath(chosen))
        throw std::runtime_error(
            QStringLiteral("\"%1\" is a System Exclusive file: save the bank as a .cvb file, or "
                           "use \"Export Bank\" for dumps.")
                .arg(QDir::toNativeSeparators(chosen))
                .toStdString());
    WriteBankTo(AbsoluteBankPath(chosen));
    return true;
}

void TEditorForm::WriteBankTo(QString path) {
    const QString previous = std::exchange(Synthesizer->PatchFile, std::move(path));
    try {
        Synthesizer->SaveBank();
    } catch (...) {
        Synthesizer->PatchFile = previous;
        throw;
    }
    UntitledSource.clear();
    Synthesizer->Multi->Modified = false;
    ShowBankName(BankFileName());
}
