#include "calculator/OpenCalculator.h"

#include "calculator/TCalculator.h"
#include "interface/controls/XEdit.h"
#include "interface/services/Modal.h"
#include "interface/services/Screen.h"
#include "util/NumberText.h"

#include <algorithm>
#include <cmath>

namespace {

// Gives the field back the focus with its text selected, however the calculator ended.
class FocusBack {
public:
    explicit FocusBack(XEdit& target) : Field(target) {}
    ~FocusBack() {
        Field.selectAll();
        Field.setFocus();
    }
    FocusBack(const FocusBack&) = delete;
    FocusBack& operator=(const FocusBack&) = delete;

private:
    XEdit& Field;
};

double StartValue(const XEdit& field) {
    const QString text = TrimBlanks(field.text());
    if (field.Hexadecimal)
        return HexTextToInt(text);
    double value = 0;
    return TryStrToFloat(text, value) ? value : 0;
}

// The field's last pixel column and the row above the field, so that the calculator's corner
// touches the field's top-right corner.
QPoint FieldCorner(const XEdit& field) {
    const QPoint corner(field.x() + field.width() - 1, field.y() - 1);
    const QWidget* parent = field.parentWidget();
    return parent ? parent->mapToGlobal(corner) : corner;
}

} // namespace

QPoint CalculatorPosition(QPoint corner, QSize size, QRect workArea) {
    QPoint position = corner;
    if (position.x() + size.width() >= workArea.width())
        position.setX(workArea.width() - size.width());
    if (position.y() + size.height() >= workArea.top() + workArea.height())
        position.setY(workArea.top() + workArea.height() - size.height());
    return position;
}

void OpenCalculator(XEdit& field) {
    const FocusBack back(field);
    const QPoint corner = FieldCorner(field);
    TCalculator calculator(StartValue(field), field.window());
    calculator.move(CalculatorPosition(corner, calculator.size(), Screen::Current().WorkArea()));
    if (TCalculator::ModalRunner(calculator) != QDialog::Accepted)
        return;
    const double result = calculator.Result();
    if (std::isnan(result))
        return;
    // Clamped before it narrows to float, so that a result past the float range (or infinity)
    // reaches the field as its nearest end rather than as "inf".
    field.ShowValue(static_cast<float>(std::max(field.Min, std::min(result, field.Max))));
    field.DoExit();
}

void InstallCalculator() {
    DesktopModal::CalculatorRunner = [](XEdit& field) { OpenCalculator(field); };
}
