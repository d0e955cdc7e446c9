#include "msgbox/TMsgBox.h"

#include "interface/Modal.h"
#include "interface/Placement.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <algorithm>

namespace {

constexpr int Border = 1;
constexpr int ProgressWidth = 256;
constexpr int ProgressHeight = 128;
constexpr int ProgressPoints = 12;
constexpr int ErrorWidth = 320;
constexpr int ErrorHeight = 128;
constexpr int ErrorPoints = 9;
constexpr int LabelWidthLimit = 304;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 24;
constexpr int ButtonGap = 12;

QFont DialogFont(int Points) {
    QFont Font = QApplication::font();
    Font.setPointSize(Points);
    return Font;
}

void CenterBox(TMsgBox& Box) {
    Box.move(CenteredOnScreen(Box.geometry()).topLeft());
}

QStringList Lines(const QString& Text) {
    static const QRegularExpression LineBreak(QStringLiteral("\r\n|\r|\n"));
    return Text.split(LineBreak);
}

int WidestLine(const QFontMetrics& Metrics, const QStringList& Lines) {
    int Widest = 0;
    for (const QString& Line : Lines)
        Widest = std::max(Widest, Metrics.horizontalAdvance(Line));
    return Widest;
}

void AddOkButton(TMsgBox& Box) {
    Box.Button = new QPushButton(Box.style()->standardIcon(QStyle::SP_DialogOkButton),
                                 QStringLiteral("OK"), Box.Client);
    Box.Button->setFont(DialogFont(ErrorPoints));
    Box.Button->setDefault(true);
    Box.Button->setAutoDefault(true);
    QObject::connect(Box.Button, &QPushButton::clicked, &Box, &QDialog::accept);
    Box.Button->setGeometry((Box.width() - ButtonWidth) / 2,
                            Box.height() - ButtonHeight - ButtonGap, ButtonWidth, ButtonHeight);
}

// The label spans the client area, so its width rule widens even a box with a short text.
void FitErrorBox(TMsgBox& Box, const QStringList& TextLines) {
    if (Box.Label->width() > LabelWidthLimit)
        Box.SetBoxSize(Box.Label->width() + 16, Box.height());
    const QFontMetrics Metrics = Box.Label->fontMetrics();
    const int NeededWidth = WidestLine(Metrics, TextLines) + Box.FrameWidth() + 16;
    if (Box.width() < NeededWidth)
        Box.SetBoxSize(NeededWidth, Box.height());
    // The empty first line, the text's first line and one more for each line break.
    const int LineCount = 1 + static_cast<int>(TextLines.size());
    const int NeededHeight = LineCount * (Metrics.height() + 2) + Box.FrameHeight() + 40;
    if (Box.height() < NeededHeight)
        Box.SetBoxSize(Box.width(), NeededHeight);
}

} // namespace

TMsgBox::TMsgBox(const QString& WindowText, int Width, int Height)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
    setWindowTitle(WindowText);
    Client = new QWidget(this);
    SetBoxSize(Width, Height);
}

int TMsgBox::FrameWidth() const {
    return 2 * Border;
}

int TMsgBox::FrameHeight() const {
    return 2 * Border;
}

// A hidden box gets its resize event only when it is shown, so every size change of ours lays
// out the client area at once.
void TMsgBox::SetBoxSize(int Width, int Height) {
    resize(Width, Height);
    LayOutClient();
}

void TMsgBox::LayOutClient() {
    Client->setGeometry(rect().adjusted(Border, Border, -Border, -Border));
    if (Label)
        Label->resize(Client->width(), Label->height());
}

void TMsgBox::resizeEvent(QResizeEvent* Event) {
    QDialog::resizeEvent(Event);
    LayOutClient();
}

void TMsgBox::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    Painter.setPen(palette().color(QPalette::WindowText));
    Painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TMsgBox::SetText(const QString& Text) {
    const QString Shown = QStringLiteral("  ") + Text + QStringLiteral(" ...  ");
    Label->setText(Shown);
    const int Needed = Label->fontMetrics().horizontalAdvance(Shown) + FrameWidth();
    if (width() < Needed)
        SetBoxSize(Needed, height());
    CenterBox(*this);
    QCoreApplication::processEvents();
}

std::unique_ptr<TMsgBox> ShowProgress(const QString& Text) {
    auto Box =
        std::make_unique<TMsgBox>(QStringLiteral("Executing"), ProgressWidth, ProgressHeight);
    Box->Label = new QLabel(Box->Client);
    Box->Label->setFont(DialogFont(ProgressPoints));
    Box->Label->setAlignment(Qt::AlignCenter);
    Box->Label->setGeometry(Box->Client->rect());
    Box->show();
    Box->SetText(Text);
    Box->setFixedSize(Box->size());
    return Box;
}

void ShowError(const QString& Text) {
    TMsgBox Box(QStringLiteral("Error"), ErrorWidth, ErrorHeight);
    const QStringList TextLines = Lines(Text);
    Box.Label = new QLabel(Box.Client);
    Box.Label->setFont(DialogFont(ErrorPoints));
    Box.Label->setAlignment(Qt::AlignCenter);
    // An empty first line sets the text off the box's top edge.
    Box.Label->setText(QLatin1Char('\n') + TextLines.join(QLatin1Char('\n')));
    // Aligned to the top over the client's full width; tall enough for every line.
    Box.Label->setGeometry(0, 0, Box.Client->width(),
                           std::max(ErrorHeight * 2 / 3, Box.Label->sizeHint().height()));
    FitErrorBox(Box, TextLines);
    AddOkButton(Box);
    Box.setFixedSize(Box.size());
    CenterBox(Box);
    Modal::Current().ShowErrorBox(Box, Text);
}
