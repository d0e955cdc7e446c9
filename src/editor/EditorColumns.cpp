#include "editor/PatchField.h"
#include "editor/TEditorForm.h"
#include "editor/XDevicePanel.h"
#include "editor/XEditorMidi.h"
#include "editor/XTransferController.h"
#include "interface/controls/Painting.h"
#include "interface/controls/XButton.h"
#include "interface/controls/XLabel.h"
#include "interface/controls/XListBox.h"
#include "interface/controls/XSection.h"
#include "interface/params/XParamButton.h"
#include "interface/params/XParamCombo.h"
#include "interface/params/XParamEdit.h"
#include "interface/params/XParamSlider.h"
#include "interface/services/LookSettings.h"
#include "model/XSynthesizer.h"
#include "util/Descramble.h"
#include "util/NumberText.h"

#include <QValidator>
#include <algorithm>

namespace {

// Left and top of the first row of a column.
constexpr int ColumnStart = 4;
constexpr int ColumnGap = 4;

// Bank files hold names in Latin-1, so the name field refuses what Latin-1 cannot hold rather
// than lose it on saving.
class Latin1Validator : public QValidator {
public:
    using QValidator::QValidator;

    // Never answers Intermediate, so an edit that brings in a refused character is rejected at
    // once. An empty name passes. "é" (U+00E9) fits and "€" (U+20AC) does not; surrogate halves
    // lie above 0xFF too, so characters outside the basic plane are refused.
    State validate(QString& input, int&) const override {
        const bool fits =
            std::ranges::all_of(input, [](QChar character) { return character.unicode() <= 0xFF; });
        return fits ? Acceptable : Invalid;
    }
};

// The gap between the two columns belongs to the width, so the control ends flush with the second
// column: columns of 100 give 2 * 100 + 4 = 204.
int DoubleColumnWidth() {
    return 2 * LookSettings.ColumnWidth + ColumnGap;
}

} // namespace

std::vector<TEditorForm::TAction> TEditorForm::Actions() {
    return {
        {"Load Bank",
         [](TEditorForm& form, QObject* sender) { form.BankDocument->LoadBankDialog(sender); }},
        {"Save Bank", [](TEditorForm& form, QObject*) { form.BankDocument->SaveBankDialog(); }},
        {"Receive Bank", [](TEditorForm& form, QObject*) { form.TransferControl->ReceiveBank(); }},
        {"Send Bank", [](TEditorForm& form, QObject*) { form.TransferControl->SendBank(); }},
        {"Receive Patch",
         [](TEditorForm& form, QObject*) { form.TransferControl->ReceivePatch(); }},
        {"Send Patch",
         [](TEditorForm& form, QObject*) { form.TransferControl->SendCurrentPatch(); }},
        {"Import Patch/Bank",
         [](TEditorForm& form, QObject*) { form.BankDocument->ImportSysEx(); }},
        {"Export Bank", [](TEditorForm& form, QObject*) { form.BankDocument->ExportSysEx(true); }},
        {"Export Patch",
         [](TEditorForm& form, QObject*) { form.BankDocument->ExportSysEx(false); }},
    };
}

void TEditorForm::BuildColumns() {
    SetRecordBase(std::as_bytes(std::span(TemplatePatch.Data)));
    MoveRowTo(ColumnStart, ColumnStart);
    int column = 1;
    XSection* lastSection = nullptr;
    for (const XParameterRow& row : ParameterTable()) {
        for (; column < row.Column; ++column)
            MoveRowTo(RowLeft() + LookSettings.ColumnWidth + ColumnGap, ColumnStart);
        BuildRow(row, lastSection);
    }
    BuildActionButtons();
}

void TEditorForm::BuildRow(const XParameterRow& row, XSection*& lastSection) {
    // Taking the title out here limits it to the row directly after its section; any row in
    // between drops it. A centred section leaves it null, so no switch can join the bank title's
    // line.
    XSection* title = std::exchange(lastSection, nullptr);
    switch (row.Kind) {
    case XRowKind::Section:
        if (row.Centred)
            BuildBankTitle();
        else
            lastSection = AddSection(QString::fromLatin1(row.Label));
        break;
    case XRowKind::Switch:
        BuildSwitch(row, title);
        break;
    case XRowKind::Knob:
        BuildKnob(row);
        break;
    case XRowKind::List:
        BuildList(row);
        break;
    case XRowKind::Text:
        BuildPatchName(row);
        break;
    }
}

void TEditorForm::BuildSwitch(const XParameterRow& row, XSection* title) {
    const bool inTitleRow = row.InTitleRow && title != nullptr;
    if (inTitleRow) {
        title->resize(LookSettings.HalfColumnWidth, title->height());
        MoveRowTo(RowLeft(), title->y());
    }
    XParamButton* onOff =
        AddByteSwitch(TemplatePatch.Data.at(row.Byte), QString::fromLatin1(row.Label), 0, 0);
    if (inTitleRow)
        onOff->move(RowLeft() + LookSettings.ColumnWidth - LookSettings.HalfColumnWidth,
                    onOff->y());
    onOff->ControllerNumber = row.ControllerNumber;
    onOff->OffValue = row.Min;
    onOff->OnValue = row.Max;
    if (row.Sends)
        onOff->OnWrite = [this](XParamButton& changed) {
            if (!HoldSend())
                MidiSide->SendControlChange(changed.ControllerNumber, changed.State ? 1 : 0);
        };
}

// A device row lives on OnRead and OnWrite alone and never marks the bank. A patch row that sends
// passes every value it writes on as a control change; the integer of a knob's real value is
// truncated toward zero.
template <typename Binder> void TEditorForm::ConnectRow(Binder& binding, const XParameterRow& row) {
    binding.ControllerNumber = row.ControllerNumber;
    binding.ResetValue = decltype(binding.ResetValue)(row.ResetValue);
    if (row.Setting != XDeviceSetting::None) {
        const XDeviceSetting setting = row.Setting;
        binding.NoModify = true;
        binding.OnRead = [this, setting](Binder& read) {
            read.Value = decltype(read.Value)(SynthesizerModel->DeviceSetting(setting));
        };
        binding.OnWrite = [this, setting](Binder& written) {
            DevicePanel->SetDeviceSetting(setting, std::int32_t(written.Value));
        };
    } else if (row.Sends) {
        binding.OnWrite = [this](Binder& changed) {
            if (!HoldSend())
                MidiSide->SendControlChange(changed.ControllerNumber,
                                            std::int32_t(changed.Value));
        };
    }
}

void TEditorForm::BuildKnob(const XParameterRow& row) {
    const QString name = QString::fromLatin1(row.Label);
    // The System Exclusive delay has no patch byte, so its knob is bound to nothing here and gets
    // its value through the handlers ConnectRow installs. Any other knob row must have a valid
    // Byte.
    XParamSlider* knob =
        row.Setting == XDeviceSetting::SysExDelay
            ? AddKnob(nullptr, name, row.Min, row.Max, row.Min, row.Max, QString(), false)
            : AddByteKnob(PatchField(TemplatePatch, row.Byte), name, row.Min, row.Max, row.Min,
                          row.Max, QString(), false);
    if (row.MarkerLook)
        knob->Knob().Flat = false;
    ConnectRow(*knob, row);
}

void TEditorForm::BuildList(const XParameterRow& row) {
    const QString name = QString::fromLatin1(row.Label);
    const bool devices = row.Items == nullptr;
    const int width = row.DoubleWidth ? DoubleColumnWidth() : 0;
    XParamCombo* list = nullptr;
    if (row.Byte >= 0) {
        list = AddByteList(TemplatePatch.Data.at(row.Byte), name, QString::fromLatin1(row.Items),
                           false, QString(), width, nullptr, false, true);
    } else {
        list = AddList(nullptr, name, devices ? QString() : QString::fromLatin1(row.Items), false,
                       QString(), width, nullptr, false, !devices);
    }
    if (row.DoubleWidth)
        list->ListControl().SetListWidth(width);
    ConnectRow(*list, row);
    // Filled with the device names once the chosen devices are open (ShowDeviceChoices).
    if (devices)
        DevicePanel->AddRow(row.Setting, list);
}

void TEditorForm::BuildPatchName(const XParameterRow& row) {
    XParamEdit* text = AddTextField(QString::fromLatin1(row.Label), DoubleColumnWidth(),
                                    ScaledSize(16), QString());
    text->TextField().setValidator(new Latin1Validator(&text->TextField()));
    text->OnRead = [this](XParamEdit& read) {
        read.TrackChanges = false;
        read.TextField().setText(SelectedPatch->Name);
        read.TrackChanges = true;
    };
    text->OnWrite = [this](XParamEdit& written) {
        SelectedPatch->Name = TrimBlanks(written.TextField().text());
    };
}

void TEditorForm::BuildBankTitle() {
    BankTitleRow = AddSection(QString());
    BankDocument->SetTitle(BankTitleRow);
    BankTitleRow->Caption.clear();
    BankTitleRow->Alignment = XLabel::AlignCenter;
    BankTitleRow->resize(BankTitleRow->width(), ScaledSize(16));
    BankTitleRow->OnClick = [this] {
        if (!Busy())
            BankDocument->LoadBankDialog(BankTitleRow);
    };
    MoveRowTo(RowLeft(), RowTop() + 2);
}

// The buttons leave RowBottom alone: the credit line goes below the longest column of rows.
void TEditorForm::BuildActionButtons() {
    for (const TAction& action : Actions()) {
        if (!ActionButtonList.empty())
            MoveRowTo(RowLeft(), RowTop() + ActionButtonList.back()->height() + 2);
        auto* button = new XButton(PageBox(), RowLeft(), RowTop());
        button->Active = true;
        button->resize(LookSettings.ColumnWidth, ScaledSize(16));
        button->Caption = QString::fromLatin1(action.Caption);
        button->OnClick = [this, button, handler = action.Handler] {
            if (!Busy())
                handler(*this, button);
        };
        ActionButtonList.push_back(button);
    }
}

void TEditorForm::BuildCreditLine() {
    CreditLabel = new XLabel(PageBox(), 4, RowTop());
    CreditLabel->Caption = Descramble(ScrambledCreditLine);
    // The credit line belongs to the page's background, which keeps the window's colour.
    CreditLabel->Color = FromQColor(PageBox()->palette().color(QPalette::Window));
    CreditLabel->Alignment = XLabel::AlignRight;
    CreditLabel->setFont(ControlFont(ScaledSize(9), true));
    CreditLabel->resize(PageBox()->width() - 6, CreditLabel->height());
    MoveRowTo(RowLeft(), RowTop() + CreditLabel->height());
}
