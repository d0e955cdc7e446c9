/*
 * Shows message boxes and file dialogs through one replaceable object. Current hands out the
 * installed replacement, or else a single desktop instance made on first use, whose methods open
 * Qt dialogs and return once the user has answered. File filters arrive as description and pattern
 * fields separated by bars and are converted to Qt's form before a file dialog opens. A cancelled
 * file dialog answers with an empty string.
 */
#include "interface/services/Modal.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

std::function<void(XEdit&)> DesktopModal::CalculatorRunner;

namespace {

DesktopModal& Desktop() {
    static DesktopModal instance;
    return instance;
}

Modal* CurrentModal = nullptr;

QString QtPatterns(const QString& patterns) {
    QStringList parts = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& part : parts) {
        part = part.trimmed();
        // As a plain wildcard *.* needs a dot in the name, while * also takes names without an
        // extension. "*.txt; *.*" becomes "*.txt *".
        if (part == QLatin1String("*.*"))
            part = QStringLiteral("*");
    }
    return parts.join(QLatin1Char(' '));
}

// Qt reads the patterns from the last parentheses of a filter, so the description's own
// parenthesised list is replaced by the converted one.
QString QtFilter(const QString& description, const QString& patterns) {
    static const QRegularExpression trailingList(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QString name = description;
    // "Text (*.txt)" with the patterns "*.txt;*.log" becomes "Text (*.txt *.log)".
    name.remove(trailingList);
    return name + QStringLiteral(" (") + QtPatterns(patterns) + QLatin1Char(')');
}

QString RunFileDialog(const TFileRequest& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(QApplication::activeWindow(), request.Title);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    const QStringList filters = QtNameFilters(request.Filter);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    dialog.setDefaultSuffix(request.DefaultExt);
    if (!request.FileName.isEmpty()) {
        // absolutePath resolves a relative name against the current directory, so the dialog gets
        // a full folder and a bare file name.
        const QFileInfo initial(request.FileName);
        dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

Modal& Modal::Current() {
    return CurrentModal ? *CurrentModal : Desktop();
}

// Only the pointer is kept, so the replacement must outlive its installation. Passing the returned
// pointer back restores the earlier state; nullptr means the desktop instance.
Modal* Modal::Install(Modal* replacement) {
    Modal* previous = CurrentModal;
    CurrentModal = replacement;
    return previous;
}

QStringList QtNameFilters(const QString& filter) {
    const QStringList fields = filter.split(QLatin1Char('|'));
    QStringList filters;
    // A description without patterns is dropped: "A|*.a|B" yields one filter. An empty string
    // splits into one field and yields none.
    for (qsizetype index = 0; index + 1 < fields.size(); index += 2)
        filters.append(QtFilter(fields[index], fields[index + 1]));
    return filters;
}

QString DesktopModal::OpenFile(const TFileRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptOpen);
}

QString DesktopModal::ChooseFolder(const QString& title) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title);
}

// QFileDialog in save mode asks before it replaces an existing file.
QString DesktopModal::SaveFile(const TFileRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptSave);
}

bool DesktopModal::AskYesNo(const QString& text) {
    // Yes is the default button, so Enter answers true; any result other than Yes answers false.
    return QMessageBox::warning(
               QApplication::activeWindow(), QApplication::applicationDisplayName(), text,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

TSaveAnswer DesktopModal::AskYesNoCancel(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and closing the box count as Cancel, so they are not taken for No.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TSaveAnswer::Yes;
    case QMessageBox::No:
        return TSaveAnswer::No;
    default:
        return TSaveAnswer::Cancel;
    }
}

void DesktopModal::ShowMessage(const QString& text) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                          text);
}

void DesktopModal::ShowInformation(const QString& text) {
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                             text);
}

void DesktopModal::ShowErrorBox(QDialog& box, const QString&) {
    box.exec();
}

void DesktopModal::RunCalculator(XEdit& edit) {
    // Calling an empty std::function throws, so without a runner the request does nothing.
    if (CalculatorRunner)
        CalculatorRunner(edit);
}
