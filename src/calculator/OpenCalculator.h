#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class XEdit;

// Runs the calculator beside Field, starting with the field's number, and returns when it has
// closed. On OK the result goes into the field, which reads, rounds and clamps it and hands it
// to its owner. A hexadecimal field whose text does not convert raises the conversion error
// and no calculator appears. In every case the field ends with the focus and its whole text
// selected.
void OpenCalculator(XEdit& field);

// Makes the desktop modal seam open the calculator; the program calls it once at start-up.
void InstallCalculator();

// Where a calculator of Size goes with its top-left corner wanted at Corner: moved left to end
// at the work area's width, and up to end at the work area's bottom, when it reaches past them.
QPoint CalculatorPosition(QPoint corner, QSize size, QRect workArea);
