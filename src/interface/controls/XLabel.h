#pragma once

#include "interface/services/LookSettings.h"
#include "interface/controls/XControl.h"

#include <QString>
#include <cstdint>

// A one-line label. A tab in the caption splits it into the main text, placed by Alignment,
// and a tail that stands right-aligned. A label never sizes itself to its text.
class XLabel : public XControl {
    Q_OBJECT

public:
    enum : std::uint8_t { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };

    explicit XLabel(QWidget* parent = nullptr);
    XLabel(QWidget* parent, int left, int top);

    void Click() override;

    // Where the main text and the tail start, for the current caption and font.
    struct TextPlacement {
        QString Main;
        QString Tail;
        QPoint MainAt;
        QPoint TailAt;
    };
    TextPlacement Placement() const;

    QString Caption;
    std::uint8_t Alignment = AlignLeft;
    int Margin = 1;
    TColor Color;
    TColor FontColor;

protected:
    void paintEvent(QPaintEvent* event) override;
};
