/*
 * Plays the user's part for code that opens dialogs: while it exists it is the installed Modal,
 * records what it is asked and answers from queues filled beforehand.
 */
#include "interface/ScriptedModal.h"

namespace {

// Answers leave in the order they were queued; an empty queue gives Otherwise, so a file request
// yields an empty name and a question yields no.
template <typename T> T TakeFront(std::deque<T>& Answers, T Otherwise) {
    if (Answers.empty())
        return Otherwise;
    T Answer = std::move(Answers.front());
    Answers.pop_front();
    return Answer;
}

} // namespace

ScriptedModal::ScriptedModal() : previous(Modal::Install(this)) {}

// Puts back the Modal it replaced, so nested instances must end in reverse order of creation.
ScriptedModal::~ScriptedModal() {
    Modal::Install(previous);
}

QString ScriptedModal::OpenFile(const TFileRequest& Request) {
    OpenRequests.push_back(Request);
    return TakeFront(OpenAnswers, QString());
}

QString ScriptedModal::SaveFile(const TFileRequest& Request) {
    SaveRequests.push_back(Request);
    return TakeFront(SaveAnswers, QString());
}

bool ScriptedModal::AskYesNo(const QString& Text) {
    Questions.append(Text);
    return TakeFront(YesNoAnswers, false);
}

void ScriptedModal::ShowMessage(const QString& Text) {
    Messages.append(Text);
}

void ScriptedModal::ShowErrorBox(QDialog& Box, const QString& Text) {
    ErrorBoxes.append(Text);
    if (OnErrorBox)
        OnErrorBox(Box);
}

void ScriptedModal::RunCalculator(XEdit& Edit) {
    CalculatorEdits.push_back(&Edit);
    if (OnCalculator)
        OnCalculator(Edit);
}
