#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class XEdit;

// The answers of a prompt that offers to save before an action.
enum class TSaveAnswer { Yes, No, Cancel };

// What an open-file or save-file dialog is asked with. Filter comes in the
// "Text (*.x)|*.x|All Files (*.*)|*.*" form; its first entry is preselected.
struct TFileRequest {
    QString Title;
    QString Filter;
    // Without a dot: "cvb". Appended to a typed name that has no extension.
    QString DefaultExt;
    // The dialog starts in this file's folder with its name filled in; may be empty.
    QString FileName;
};

// Every modal question the program asks, behind one seam so that tests answer them from a
// script instead of blocking on a window. Only the window thread uses it.
class Modal {
public:
    virtual ~Modal() = default;

    // The chosen existing file, or an empty text when the user cancelled.
    virtual QString OpenFile(const TFileRequest& request) = 0;
    // The chosen file (replacing an existing one was confirmed), or empty when cancelled.
    virtual QString SaveFile(const TFileRequest& request) = 0;
    // The chosen existing folder, or empty when cancelled.
    virtual QString ChooseFolder(const QString& title) = 0;
    // A warning with the buttons Yes and No; true for Yes. Closing it otherwise answers No.
    virtual bool AskYesNo(const QString& text) = 0;
    // A warning with the buttons Yes, No and Cancel; Escape and closing it answer Cancel.
    virtual TSaveAnswer AskYesNoCancel(const QString& text) = 0;
    // A plain message box titled with the application's display name; the top-level error
    // display uses it.
    virtual void ShowMessage(const QString& text) = 0;
    // The same box with the information icon, for an answer that reports success.
    virtual void ShowInformation(const QString& text) = 0;
    // Runs Box (the program's own error box, which shows Text) modally until it is closed.
    virtual void ShowErrorBox(QDialog& box, const QString& text) = 0;
    // Opens the calculator for Edit and returns when it has closed.
    virtual void RunCalculator(XEdit& edit) = 0;

    // The process-wide instance: the desktop one unless a test installed another.
    static Modal& Current();
    // Installs Replacement (nullptr restores the desktop one) and returns the previous instance.
    // The caller keeps ownership of Replacement.
    static Modal* Install(Modal* replacement);
};

// The real dialogs.
class DesktopModal : public Modal {
public:
    QString OpenFile(const TFileRequest& request) override;
    QString SaveFile(const TFileRequest& request) override;
    QString ChooseFolder(const QString& title) override;
    bool AskYesNo(const QString& text) override;
    TSaveAnswer AskYesNoCancel(const QString& text) override;
    void ShowMessage(const QString& text) override;
    void ShowInformation(const QString& text) override;
    void ShowErrorBox(QDialog& box, const QString& text) override;
    void RunCalculator(XEdit& edit) override;

    // The calculator library installs its opener here; the toolkit cannot depend on it.
    // Without one, RunCalculator does nothing.
    static std::function<void(XEdit&)> CalculatorRunner;
};

// "Text (*.x)|*.x|All Files (*.*)|*.*" as Qt's name filters, one per pair, in order:
// "Text (*.x)", "All Files (*)". The patterns come from the second field of each pair;
// ";" between patterns becomes a blank and "*.*" becomes "*", which also matches names
// without a dot.
QStringList QtNameFilters(const QString& filter);
