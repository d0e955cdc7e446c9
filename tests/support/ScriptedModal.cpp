/*
 * Stands in for the user's dialogs: a prompt first records its request, then takes the next
 * scripted answer through TakeFront, or a fallback once the script is empty. Installing itself
 * hands back the modal that was current, which the destructor puts back, so nested instances must
 * end in reverse order.
 */
#include "support/ScriptedModal.h"

namespace {

template <typename T> T TakeFront(std::deque<T>& answers, T otherwise) {
    if (answers.empty())
        return otherwise;
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

} // namespace

ScriptedModal::ScriptedModal() : Previous(Modal::Install(this)) {}

ScriptedModal::~ScriptedModal() {
    Modal::Install(Previous);
}

QString ScriptedModal::OpenFile(const TFileRequest& request) {
    OpenRequests.push_back(request);
    return TakeFront(OpenAnswers, QString());
}

QString ScriptedModal::ChooseFolder(const QString& title) {
    FolderRequests.append(title);
    return TakeFront(FolderAnswers, QString());
}

QString ScriptedModal::SaveFile(const TFileRequest& request) {
    SaveRequests.push_back(request);
    return TakeFront(SaveAnswers, QString());
}

bool ScriptedModal::AskYesNo(const QString& text) {
    Questions.append(text);
    return TakeFront(YesNoAnswers, false);
}

TSaveAnswer ScriptedModal::AskYesNoCancel(const QString& text) {
    // Shares Questions with AskYesNo but draws from a script of its own, SaveChoices.
    Questions.append(text);
    return TakeFront(SaveChoices, TSaveAnswer::No);
}

void ScriptedModal::ShowMessage(const QString& text) {
    Messages.append(text);
}

void ScriptedModal::ShowInformation(const QString& text) {
    Messages.append(text);
    Informations.append(text);
}

void ScriptedModal::ShowErrorBox(QDialog& box, const QString& text) {
    ErrorBoxes.append(text);
    if (OnErrorBox)
        OnErrorBox(box);
}

void ScriptedModal::RunCalculator(XEdit& edit) {
    // Keeps the address without owning the edit, so it must not be followed once the edit is gone.
    CalculatorEdits.push_back(&edit);
    if (OnCalculator)
        OnCalculator(edit);
}
