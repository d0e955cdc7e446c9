#include "calculator/OpenCalculator.h"

#include "calculator/TCalculator.h"
#include "interface/Modal.h"
#include "interface/Screen.h"
#include "interface/controls/XEdit.h"
#include "util/NumberText.h"

namespace {

// Gives the field back the focus with its text selected, however the calculator ended.
class FocusBack {
public:
    explicit FocusBack(XEdit& Field) : field(Field) {}
    ~FocusBack() {
        field.selectAll();
        field.setFocus();
    }
    FocusBack(const FocusBack&) = delete;
    FocusBack& operator=(const FocusBack&) = delete;

private:
    XEdit& field;
};

double StartValue(const XEdit& Field) {
    const QString Text = TrimBlanks(Field.text());
    if (Field.Hexadecimal)
        return HexTextToInt(Text);
    double Value = 0;
    return TryStrToFloat(Text, Value) ? Value : 0;
}

// The field's last pixel column and the row above the field, so that the calculator's corner
// touches the field's top-right corner.
QPoint FieldCorner(const XEdit& Field) {
    const QPoint Corner(Field.x() + Field.width() - 1, Field.y() - 1);
    const QWidget* Parent = Field.parentWidget();
    return Parent ? Parent->mapToGlobal(Corner) : Corner;
}

} // namespace

QPoint CalculatorPosition(QPoint Corner, QSize Size, QRect WorkArea) {
    QPoint Position = Corner;
    if (Position.x() + Size.width() >= WorkArea.width())
        Position.setX(WorkArea.width() - Size.width());
    if (Position.y() + Size.height() >= WorkArea.top() + WorkArea.height())
        Position.setY(WorkArea.top() + WorkArea.height() - Size.height());
    return Position;
}

void OpenCalculator(XEdit& Field) {
    const FocusBack Back(Field);
    const QPoint Corner = FieldCorner(Field);
    TCalculator Calculator(StartValue(Field), Field.window());
    Calculator.move(CalculatorPosition(Corner, Calculator.size(), Screen::Current().WorkArea()));
    if (TCalculator::ModalRunner(Calculator) != QDialog::Accepted)
        return;
    Field.ShowValue(static_cast<float>(Calculator.Result()));
    Field.DoExit();
}

void InstallCalculator() {
    DesktopModal::CalculatorRunner = [](XEdit& Field) { OpenCalculator(Field); };
}
