#pragma once

#include "model/XBankHistory.h"
#include "model/XPatch.h"

#include <QString>
#include <functional>

class QObject;
class XSection;
class XSynthesizer;

// The bank as a document: its file (load, save, the save prompt), the System Exclusive files it
// imports and exports, and its title with the modified mark. The title shows the bank file's
// name, with "*" in front while the bank is modified. Everything here runs on the window thread.
class XBankDocument {
public:
    // What the document needs of the window around it.
    struct TView {
        std::function<int()> CurrentSlot;
        std::function<bool()> Comparing;
        // A bank was read: its history starts anew.
        std::function<void()> BankReplaced;
        // Rebinds every row to the current patch; with SendCurrent it goes to the edit buffer.
        std::function<void(bool sendCurrent)> Refresh;
        // After an import: the window shows what changed, as after a receive.
        std::function<void(const XBank& before)> BankChanged;
        // Bank came in over Before: its slots take the names of the sounds the library knows;
        // answers what to say about it.
        std::function<QString(const XBank& before, XBank& bank)> FollowSounds;
    };

    XBankDocument(XSynthesizer& synthesizer, TView view);

    // The bank title row, built by the window; nullptr while there is none.
    void SetTitle(XSection* title) { Title = title; }
    bool Modified() const;
    // The title follows Modified and the compare.
    void ShowTitle();

    // The bank of the start: a start bank that is refused leaves the default bank untitled,
    // and without one the load dialog opens.
    void LoadStartBank();
    // Sender is the button or title that was clicked; empty at start-up, when the loaded patch
    // is not sent.
    void LoadBankDialog(QObject* sender);
    // Answers whether the bank was saved; a cancelled dialog saves nothing.
    bool SaveBankDialog();
    // Ctrl+S: the bank to its own file, or through the dialog while it is untitled.
    void SaveBankKey();
    // Offers to save a modified bank; answers whether the action that asked may go ahead.
    bool SavePrompt();
    void ImportSysEx();
    void ExportSysEx(bool bank);
    // The bank has no file now, and is marked modified; Source is the file it was read from,
    // where the dialogs start.
    void MakeUntitled(const QString& source);
    // The bank is marked modified when it differs from Before.
    void MarkChangedFrom(const XBank& before);

private:
    void LoadBankFromFile(bool sendCurrent);
    // Saves the bank to Path, which becomes its file (taken by value: it may be PatchFile).
    void WriteBankTo(QString path);
    // The bank is read from PatchFile and the title shows its name; a file that cannot be read
    // leaves the bank and the title as they were. A ".syx" file is read by ReadSysExAsBank.
    void ReadBankFile();
    void ReadSysExAsBank();
    void ShowBankName(const QString& name);
    // The bank file's name as the title shows it: the text after the last path separator.
    QString BankFileName() const;
    // The name the prompt and screen readers use: the title's, or "untitled".
    QString SpokenBankName() const;
    // Where the bank dialogs start: the bank's file; for an untitled bank, beside the file it
    // was read from; at the first start, the home folder.
    QString BankDialogFile(bool saving) const;
    // PatchFile with its extension replaced by ".syx", or ".syx" appended when it has none.
    QString ProposedSysExFile() const;

    XSynthesizer& Synthesizer;
    TView View;
    XSection* Title = nullptr;
    // The bank's file name as the title shows it, without the modified marker.
    QString ShownBankName;
    // The System Exclusive file an untitled bank was read from.
    QString UntitledSource;
};
