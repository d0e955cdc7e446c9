/*
 * Puts the program's dialogs behind one replaceable object. Modal::Current gives the installed
 * replacement, or the desktop implementation when there is none. The desktop one runs Qt's file
 * dialogs and message boxes, and turns filter strings with fields split by a bar into the form
 * that Qt expects.
 */
#include "interface/Modal.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

// Empty until it is set from elsewhere; RunCalculator does nothing until then.
std::function<void(XEdit&)> DesktopModal::CalculatorRunner;

namespace {

DesktopModal& Desktop() {
    // Built on the first call, so it is not created as long as a replacement serves every request.
    static DesktopModal Instance;
    return Instance;
}

Modal* CurrentModal = nullptr;

// Turns "*.syx; *.mid;*.*" into "*.syx *.mid *". The last pattern is shortened because "*.*" would
// pass over names without a dot.
QString QtPatterns(const QString& Patterns) {
    QStringList Parts = Patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& Part : Parts) {
        Part = Part.trimmed();
        if (Part == QLatin1String("*.*"))
            Part = QStringLiteral("*");
    }
    return Parts.join(QLatin1Char(' '));
}

// Qt reads the patterns from the last parentheses of a filter, so the description's own
// parenthesised list is replaced by the converted one.
QString QtFilter(const QString& Description, const QString& Patterns) {
    // Only a list at the very end is removed: "Dumps (old) (*.syx)" becomes "Dumps (old)".
    static const QRegularExpression TrailingList(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QString Name = Description;
    Name.remove(TrailingList);
    return Name + QStringLiteral(" (") + QtPatterns(Patterns) + QLatin1Char(')');
}

QString RunFileDialog(const TFileRequest& Request, QFileDialog::AcceptMode Mode) {
    QFileDialog Dialog(QApplication::activeWindow(), Request.Title);
    Dialog.setAcceptMode(Mode);
    Dialog.setFileMode(Mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    const QStringList Filters = QtNameFilters(Request.Filter);
    Dialog.setNameFilters(Filters);
    if (!Filters.isEmpty())
        Dialog.selectNameFilter(Filters.first());
    Dialog.setDefaultSuffix(Request.DefaultExt);
    if (!Request.FileName.isEmpty()) {
        const QFileInfo Initial(Request.FileName);
        // The directory is set apart from the name; a bare file name resolves to the current
        // directory.
        Dialog.setDirectory(Initial.absolutePath());
        Dialog.selectFile(Initial.fileName());
    }
    // An empty string tells the caller that the dialog was cancelled.
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return {};
    return Dialog.selectedFiles().first();
}

} // namespace

Modal& Modal::Current() {
    return CurrentModal ? *CurrentModal : Desktop();
}

// Returns the previous pointer so that the caller can put it back; null brings back the desktop
// dialogs. No ownership is taken, so Replacement has to live as long as it is installed.
Modal* Modal::Install(Modal* Replacement) {
    Modal* Previous = CurrentModal;
    CurrentModal = Replacement;
    return Previous;
}

QStringList QtNameFilters(const QString& Filter) {
    const QStringList Fields = Filter.split(QLatin1Char('|'));
    QStringList Filters;
    // Fields are taken in pairs of description and patterns. "Dumps|*.syx|All" gives one filter,
    // as the last field has no partner, and an empty string gives none.
    for (qsizetype Index = 0; Index + 1 < Fields.size(); Index += 2)
        Filters.append(QtFilter(Fields[Index], Fields[Index + 1]));
    return Filters;
}

QString DesktopModal::OpenFile(const TFileRequest& Request) {
    return RunFileDialog(Request, QFileDialog::AcceptOpen);
}

// QFileDialog in save mode asks before it replaces an existing file.
QString DesktopModal::SaveFile(const TFileRequest& Request) {
    return RunFileDialog(Request, QFileDialog::AcceptSave);
}

bool DesktopModal::AskYesNo(const QString& Text) {
    // Yes is the default button, so Enter confirms; an answer other than Yes returns false.
    return QMessageBox::warning(
               QApplication::activeWindow(), QApplication::applicationDisplayName(), Text,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

void DesktopModal::ShowMessage(const QString& Text) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                          Text);
}

// The caller hands over a finished box, so the text parameter is not needed here.
void DesktopModal::ShowErrorBox(QDialog& Box, const QString&) {
    Box.exec();
}

void DesktopModal::RunCalculator(XEdit& Edit) {
    if (CalculatorRunner)
        CalculatorRunner(Edit);
}
