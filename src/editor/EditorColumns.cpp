#include "editor/TEditorForm.h"
#include "editor/model/XSynthesizer.h"
#include "interface/LookSettings.h"
#include "interface/controls/Painting.h"
#include "interface/controls/XButton.h"
#include "interface/controls/XLabel.h"
#include "interface/controls/XListBox.h"
#include "interface/controls/XSection.h"
#include "interface/params/XParamButton.h"
#include "interface/params/XParamCombo.h"
#include "interface/params/XParamEdit.h"
#include "interface/params/XParamSlider.h"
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

    State validate(QString& Input, int&) const override {
        const bool Fits =
            std::ranges::all_of(Input, [](QChar Character) { return Character.unicode() <= 0xFF; });
        return Fits ? Acceptable : Invalid;
    }
};

int DoubleColumnWidth() {
    return 2 * LookSettings.ColumnWidth + ColumnGap;
}

} // namespace

std::vector<TEditorForm::TAction> TEditorForm::Actions() {
    return {
        {"Load Bank", [](TEditorForm& Form, QObject* Sender) { Form.LoadBankDialog(Sender); }},
        {"Save Bank", [](TEditorForm& Form, QObject*) { Form.SaveBankDialog(); }},
        {"Receive Bank", [](TEditorForm& Form, QObject*) { Form.ReceiveBank(); }},
        {"Send Bank", [](TEditorForm& Form, QObject*) { Form.SendBank(); }},
        {"Receive Patch", [](TEditorForm& Form, QObject*) { Form.ReceivePatch(); }},
        {"Send Patch", [](TEditorForm& Form, QObject*) { Form.SendCurrentPatch(); }},
        {"Import Patch/Bank", [](TEditorForm& Form, QObject*) { Form.ImportSysEx(); }},
        {"Export Bank", [](TEditorForm& Form, QObject*) { Form.ExportSysEx(true); }},
        {"Export Patch", [](TEditorForm& Form, QObject*) { Form.ExportSysEx(false); }},
    };
}

void TEditorForm::BuildColumns() {
    RecordBase = &TemplatePatch;
    RowLeft = ColumnStart;
    RowTop = ColumnStart;
    int Column = 1;
    XSection* LastSection = nullptr;
    for (const XParameterRow& Row : ParameterTable()) {
        for (; Column < Row.Column; ++Column) {
            RowLeft += LookSettings.ColumnWidth + ColumnGap;
            RowTop = ColumnStart;
        }
        BuildRow(Row, LastSection);
    }
    BuildActionButtons();
}

void TEditorForm::BuildRow(const XParameterRow& Row, XSection*& LastSection) {
    XSection* Title = std::exchange(LastSection, nullptr);
    switch (Row.Kind) {
    case XRowKind::Section:
        if (Row.Centred)
            BuildBankTitle();
        else
            LastSection = AddSection(QString::fromLatin1(Row.Label));
        break;
    case XRowKind::Switch:
        BuildSwitch(Row, Title);
        break;
    case XRowKind::Knob:
        BuildKnob(Row);
        break;
    case XRowKind::List:
        BuildList(Row);
        break;
    case XRowKind::Text:
        BuildPatchName(Row);
        break;
    }
}

void TEditorForm::BuildSwitch(const XParameterRow& Row, XSection* Title) {
    const bool InTitleRow = Row.InTitleRow && Title != nullptr;
    if (InTitleRow) {
        Title->resize(LookSettings.HalfColumnWidth, Title->height());
        RowTop = Title->y();
    }
    XParamButton* Switch =
        AddByteSwitch(TemplatePatch.Bytes() + Row.Byte, QString::fromLatin1(Row.Label), 0, 0);
    if (InTitleRow)
        Switch->move(RowLeft + LookSettings.ColumnWidth - LookSettings.HalfColumnWidth,
                     Switch->y());
    Switch->ControllerNumber = Row.ControllerNumber;
    Switch->OffValue = Row.Min;
    Switch->OnValue = Row.Max;
    if (Row.Sends)
        Switch->OnWrite = [this](XParamButton& Changed) {
            SendControlChange(Changed.ControllerNumber, Changed.State ? 1 : 0);
        };
}

// A device row lives on OnRead and OnWrite alone and never marks the bank. A patch row that sends
// passes every value it writes on as a control change; the integer of a knob's real value is
// truncated toward zero.
template <typename Binder> void TEditorForm::ConnectRow(Binder& Binding, const XParameterRow& Row) {
    Binding.ControllerNumber = Row.ControllerNumber;
    Binding.ResetValue = decltype(Binding.ResetValue)(Row.ResetValue);
    if (Row.Setting != XDeviceSetting::None) {
        const XDeviceSetting Setting = Row.Setting;
        Binding.NoModify = true;
        Binding.OnRead = [this, Setting](Binder& Read) {
            Read.Value = decltype(Read.Value)(Synthesizer->DeviceSetting(Setting));
        };
        Binding.OnWrite = [this, Setting](Binder& Written) {
            SetDeviceSetting(Setting, std::int32_t(Written.Value));
        };
    } else if (Row.Sends) {
        Binding.OnWrite = [this](Binder& Changed) {
            SendControlChange(Changed.ControllerNumber, std::int32_t(Changed.Value));
        };
    }
}

void TEditorForm::BuildKnob(const XParameterRow& Row) {
    void* Value = Row.Byte >= 0 ? TemplatePatch.Bytes() + Row.Byte : nullptr;
    const QString Name = QString::fromLatin1(Row.Label);
    XParamSlider* Knob =
        Row.Setting == XDeviceSetting::SysExDelay
            ? AddKnob(Value, Name, Row.Min, Row.Max, Row.Min, Row.Max, QString(), false)
            : AddByteKnob(Value, Name, Row.Min, Row.Max, Row.Min, Row.Max, QString(), false);
    if (Row.MarkerLook)
        Knob->Knob().Flat = false;
    ConnectRow(*Knob, Row);
}

void TEditorForm::BuildList(const XParameterRow& Row) {
    const QString Name = QString::fromLatin1(Row.Label);
    const bool Devices = Row.Items == nullptr;
    const int Width = Row.DoubleWidth ? DoubleColumnWidth() : 0;
    XParamCombo* List = nullptr;
    if (Row.Byte >= 0) {
        List = AddByteList(TemplatePatch.Bytes() + Row.Byte, Name, QString::fromLatin1(Row.Items),
                           false, QString(), Width, nullptr, false, true);
    } else {
        const QStringList& Names = Row.Setting == XDeviceSetting::Output ? OutputNames : InputNames;
        // Device names become entries as they are, whatever characters they hold.
        const QString Items =
            Devices ? Names.join(QLatin1Char('\r')) : QString::fromLatin1(Row.Items);
        List = AddList(nullptr, Name, Items, false, QString(), Width, nullptr, false, !Devices);
    }
    if (Row.DoubleWidth)
        List->ListControl().List->resize(Width, List->ListControl().List->height());
    ConnectRow(*List, Row);
}

void TEditorForm::BuildPatchName(const XParameterRow& Row) {
    XParamEdit* Text = AddTextField(QString::fromLatin1(Row.Label), DoubleColumnWidth(),
                                    ScaledSize(16), QString());
    Text->TextField().setValidator(new Latin1Validator(&Text->TextField()));
    Text->OnRead = [this](XParamEdit& Read) {
        Read.TrackChanges = false;
        Read.TextField().setText(CurrentPatch->Name);
        Read.TrackChanges = true;
    };
    Text->OnWrite = [this](XParamEdit& Written) {
        CurrentPatch->Name = TrimBlanks(Written.TextField().text());
    };
}

void TEditorForm::BuildBankTitle() {
    BankTitle = AddSection(QString());
    BankTitle->Caption.clear();
    BankTitle->Alignment = XLabel::AlignCenter;
    BankTitle->resize(BankTitle->width(), ScaledSize(16));
    BankTitle->OnClick = [this] { LoadBankDialog(BankTitle); };
    RowTop += 2;
}

// The buttons leave RowBottom alone: the credit line goes below the longest column of rows.
void TEditorForm::BuildActionButtons() {
    for (const TAction& Action : Actions()) {
        if (!ActionButtons.empty())
            RowTop += ActionButtons.back()->height() + 2;
        auto* Button = new XButton(PageBox, RowLeft, RowTop);
        Button->Active = true;
        Button->resize(LookSettings.ColumnWidth, ScaledSize(16));
        Button->Caption = QString::fromLatin1(Action.Caption);
        Button->OnClick = [this, Button, Handler = Action.Handler] { Handler(*this, Button); };
        ActionButtons.push_back(Button);
    }
}

void TEditorForm::BuildCreditLine() {
    CreditLine = new XLabel(PageBox, 4, RowTop);
    CreditLine->Caption = Descramble(ScrambledCreditLine);
    CreditLine->Alignment = XLabel::AlignRight;
    CreditLine->setFont(ControlFont(ScaledSize(9), true));
    CreditLine->resize(PageBox->width() - 6, CreditLine->height());
    RowTop += CreditLine->height();
}
