#pragma once

#include "interface/services/Modal.h"

#include <deque>
#include <functional>
#include <vector>

// A modal seam for tests: answers every question from its script, records what was asked, and
// is the current instance while it lives. An empty script cancels a file dialog and answers No.
// Questions holds the text of every prompt, of both kinds.
class ScriptedModal : public Modal {
public:
    ScriptedModal();
    ~ScriptedModal() override;
    ScriptedModal(const ScriptedModal&) = delete;
    ScriptedModal& operator=(const ScriptedModal&) = delete;

    QString OpenFile(const TFileRequest& request) override;
    QString SaveFile(const TFileRequest& request) override;
    QString ChooseFolder(const QString& title) override;
    bool AskYesNo(const QString& text) override;
    TSaveAnswer AskYesNoCancel(const QString& text) override;
    void ShowMessage(const QString& text) override;
    void ShowInformation(const QString& text) override;
    void ShowErrorBox(QDialog& box, const QString& text) override;
    void RunCalculator(XEdit& edit) override;

    // Script: the answers, taken from the front. An empty file name is a cancel.
    std::deque<QString> OpenAnswers;
    std::deque<QString> SaveAnswers;
    std::deque<QString> FolderAnswers;
    std::deque<bool> YesNoAnswers;
    // For the Yes, No and Cancel prompts; an empty script answers No.
    std::deque<TSaveAnswer> SaveChoices;
    // Runs the error box instead of leaving it unshown, e.g. to exec it and press a key.
    std::function<void(QDialog&)> OnErrorBox;
    std::function<void(XEdit&)> OnCalculator;

    // What was asked, in order.
    std::vector<TFileRequest> OpenRequests;
    std::vector<TFileRequest> SaveRequests;
    QStringList FolderRequests;
    QStringList Questions;
    // Every message box's text, the information boxes' among them.
    QStringList Messages;
    QStringList Informations;
    QStringList ErrorBoxes;
    std::vector<XEdit*> CalculatorEdits;

private:
    Modal* Previous;
};
