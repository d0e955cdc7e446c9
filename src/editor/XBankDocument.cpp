#include "editor/XBankDocument.h"

#include "editor/EditorSettings.h"
#include "interface/controls/XSection.h"
#include "interface/services/ErrorGuard.h"
#include "interface/services/Modal.h"
#include "model/SysExFile.h"
#include "model/XSynthesizer.h"
#include "msgbox/TMsgBox.h"
#include "util/FileBytes.h"
#include "util/ProcessTexts.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>
#include <utility>

namespace {

const QString BankExtension = QStringLiteral("cvb");
const QString SysExExtension = QStringLiteral("syx");
const QString BankFilter = QStringLiteral("Corvanel Bank Files (*.cvb)|*.cvb|");

// A second window in the same process finds the bank filter already in front.
void AddBankFilter() {
    if (!PatchFileFilter.startsWith(BankFilter))
        PatchFileFilter = BankFilter + PatchFileFilter;
}

TFileRequest SysExRequest(const QString& title, const QString& fileName) {
    return {title, SysExFileFilter, SysExExtension, fileName};
}

bool SameBank(const XBank& one, const XBank& other) {
    for (std::size_t slot = 0; slot < one.size(); ++slot) {
        if (one[slot].Data != other[slot].Data || one[slot].Name != other[slot].Name)
            return false;
    }
    return true;
}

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

XBankDocument::XBankDocument(XSynthesizer& synthesizer, TView view)
    : Synthesizer(synthesizer), View(std::move(view)) {
    AddBankFilter();
}

bool XBankDocument::Modified() const {
    return Synthesizer.Modified;
}

// A start bank that is refused leaves the default bank untitled, so that nothing is saved
// under its name.
void XBankDocument::LoadStartBank() {
    const QString& patchFile = Synthesizer.PatchFile;
    if (patchFile.isEmpty() || !QFileInfo::exists(patchFile)) {
        Guarded([this] { LoadBankDialog(nullptr); });
        return;
    }
    Guarded([this] {
        try {
            LoadBankFromFile(false);
        } catch (...) {
            Synthesizer.PatchFile.clear();
            throw;
        }
    });
}

QString XBankDocument::BankFileName() const {
    return QFileInfo(Synthesizer.PatchFile).fileName();
}

QString XBankDocument::SpokenBankName() const {
    return ShownBankName.isEmpty() ? QStringLiteral("untitled") : ShownBankName;
}

// An untitled bank is saved next to the file it was read from, under that file's name; the
// first start looks in the user's home folder, where the examples are one click away.
QString XBankDocument::BankDialogFile(bool saving) const {
    if (!Synthesizer.PatchFile.isEmpty())
        return Synthesizer.PatchFile;
    if (UntitledSource.isEmpty())
        return QDir::homePath() + QLatin1Char('/');
    const QFileInfo source(UntitledSource);
    return source.absolutePath() + QLatin1Char('/') +
           (saving ? source.completeBaseName() + QLatin1Char('.') + BankExtension : QString());
}

void XBankDocument::ShowBankName(const QString& name) {
    ShownBankName = name;
    ShowTitle();
}

// The marker comes from Modified alone, never from the text shown, so that a file whose name
// starts with "*" still shows it.
void XBankDocument::ShowTitle() {
    if (!Title)
        return;
    const QString text = (Modified() ? QStringLiteral("*") : QString()) + ShownBankName +
                         (View.Comparing() ? QStringLiteral(" (compare)") : QString());
    // A screen reader hears the star that marks the bank modified in words.
    Title->setAccessibleName(SpokenBankName() +
                             (Modified() ? QStringLiteral(", modified") : QString()) +
                             (View.Comparing() ? QStringLiteral(" (compare)") : QString()));
    if (Title->Caption == text)
        return;
    Title->Caption = text;
    Title->repaint();
}

void XBankDocument::ReadBankFile() {
    if (IsSysExPath(Synthesizer.PatchFile)) {
        ReadSysExAsBank();
        return;
    }
    const XReadReport report = Synthesizer.LoadBank();
    UntitledSource.clear();
    // Marked, so that a save writes the patches that were read with defaults whole.
    if (!report.Empty())
        Synthesizer.Modified = true;
    ShowBankName(BankFileName());
    View.BankReplaced();
    if (!report.Empty())
        Modal::Current().ShowMessage(report.TextFor(Synthesizer.PatchFile));
}

// Dumps are taken into a fresh bank the way "Import Patch/Bank" reads them, and the window
// keeps no bank path: a later save asks for a bank file instead of writing text over the dumps.
// A file with content but not one dump leaves the bank as it was.
void XBankDocument::ReadSysExAsBank() {
    const QString path = Synthesizer.PatchFile;
    XSynthesizer fresh;
    const XBank defaults = fresh.Patches;
    const XImportResult result = ImportSysExFile(fresh, path, View.CurrentSlot());
    if (result.Imported == 0 && QFileInfo(path).size() > 0)
        RaiseNoDump(path, result);
    const QString renamed = View.FollowSounds(defaults, fresh.Patches);
    Synthesizer.Patches = fresh.Patches;
    MakeUntitled(path);
    View.BankReplaced();
    if (!result.Report.Empty())
        Modal::Current().ShowMessage(result.Report.TextFor(path));
    if (result.Stopped)
        ShowError(result.ErrorText);
    if (!renamed.isEmpty())
        Modal::Current().ShowInformation(renamed);
}

void XBankDocument::LoadBankFromFile(bool sendCurrent) {
    ReadBankFile();
    View.Refresh(sendCurrent);
}

// A file that cannot be read leaves the bank, its path and its title as they were, so that a
// later save does not put the old bank under the new name.
void XBankDocument::LoadBankDialog(QObject* sender) {
    if (!SavePrompt())
        return;
    const QString chosen =
        Modal::Current().OpenFile(BankRequest(QStringLiteral("Load Bank"), BankDialogFile(false)));
    if (chosen.isEmpty())
        return;
    const QString previous = std::exchange(Synthesizer.PatchFile, AbsoluteBankPath(chosen));
    try {
        ReadBankFile();
    } catch (...) {
        Synthesizer.PatchFile = previous;
        throw;
    }
    View.Refresh(sender != nullptr);
}

// Yes that saves nothing (a cancelled dialog or a declined replace) stops the action as Cancel
// does; a failed write raises, which stops it too.
bool XBankDocument::SavePrompt() {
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
void XBankDocument::SaveBankKey() {
    if (Synthesizer.PatchFile.isEmpty()) {
        SaveBankDialog();
        return;
    }
    WriteBankTo(Synthesizer.PatchFile);
}

// A failed write keeps the bank marked modified under its old path. A bank file never goes
// over System Exclusive dumps, which "Export Bank" writes.
bool XBankDocument::SaveBankDialog() {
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

void XBankDocument::WriteBankTo(QString path) {
    const QString previous = std::exchange(Synthesizer.PatchFile, std::move(path));
    try {
        Synthesizer.SaveBank();
    } catch (...) {
        Synthesizer.PatchFile = previous;
        throw;
    }
    UntitledSource.clear();
    Synthesizer.Modified = false;
    ShowBankName(BankFileName());
}

// Only the file name part has an extension: a dot in a folder's name stays.
QString XBankDocument::ProposedSysExFile() const {
    const QString& patchFile = Synthesizer.PatchFile;
    const QString name = QFileInfo(patchFile).fileName();
    const QString folder = patchFile.left(patchFile.size() - name.size());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return folder + (dot < 0 ? name : name.left(dot)) + QLatin1Char('.') + SysExExtension;
}

// A file that cannot be read raises before any patch changes and leaves Modified alone.
void XBankDocument::ImportSysEx() {
    if (!SavePrompt())
        return;
    const QString chosen = Modal::Current().OpenFile(
        SysExRequest(QStringLiteral("Import Patch/Bank"), ProposedSysExFile()));
    if (chosen.isEmpty())
        return;
    const XBank before = Synthesizer.Patches;
    const XImportResult result = ImportSysExFile(Synthesizer, chosen, View.CurrentSlot());
    if (!result.Report.Empty())
        Modal::Current().ShowMessage(result.Report.TextFor(chosen));
    if (result.Stopped)
        ShowError(result.ErrorText);
    View.BankChanged(before);
}

// The whole file is written in one step, so a failed write leaves an existing file whole.
void XBankDocument::ExportSysEx(bool bank) {
    const QString title =
        QStringLiteral("Export ") + (bank ? QStringLiteral("Bank") : QStringLiteral("Patch"));
    const QString chosen = Modal::Current().SaveFile(SysExRequest(title, ProposedSysExFile()));
    if (chosen.isEmpty())
        return;
    WriteFileBytes(chosen,
                   bank ? ExportBank(Synthesizer) : ExportPatch(Synthesizer, View.CurrentSlot()));
}

void XBankDocument::MakeUntitled(const QString& source) {
    Synthesizer.PatchFile.clear();
    UntitledSource = source;
    Synthesizer.Modified = true;
    ShowBankName(QString());
}

// Only a slot that came in changed marks the bank: a receive that failed at once, or brought
// what the bank held, leaves it as it was.
void XBankDocument::MarkChangedFrom(const XBank& before) {
    if (SameBank(Synthesizer.Patches, before))
        return;
    Synthesizer.Modified = true;
    ShowTitle();
}
