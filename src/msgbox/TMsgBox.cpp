#include "msgbox/TMsgBox.h"

#include "interface/services/Modal.h"
#include "interface/services/Placement.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStyle>
#include <algorithm>

namespace {

// The result of an error box closed by its second button.
constexpr int OfferChosen = 2;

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

QFont DialogFont(int points) {
    QFont font = QApplication::font();
    font.setPointSize(points);
    return font;
}

void CenterBox(TMsgBox& box) {
    box.move(CenteredOnScreen(box.geometry()).topLeft());
}

QStringList Lines(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineBreak);
}

int WidestLine(const QFontMetrics& metrics, const QStringList& lines) {
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

} // namespace

TMsgBox::TMsgBox(const QString& windowText, int width, int height)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
    setWindowTitle(windowText);
    ClientArea = new QWidget(this);
    SetBoxSize(width, height);
}

std::unique_ptr<TMsgBox> TMsgBox::MakeProgress(const QString& text,
                                               const std::function<void()>& onCancel) {
    // The window text names the transfer for the window list and screen readers.
    std::unique_ptr<TMsgBox> box(new TMsgBox(text, ProgressWidth, ProgressHeight));
    box->AddLabel(ProgressPoints);
    if (onCancel)
        box->AddCancelButton(onCancel);
    return box;
}

// The text sized to it, with the OK button.
std::unique_ptr<TMsgBox> TMsgBox::MakeError(const QString& text, const QString& offer) {
    std::unique_ptr<TMsgBox> box(new TMsgBox(QStringLiteral("Error"), ErrorWidth, ErrorHeight));
    const QStringList textLines = Lines(text);
    box->AddLabel(ErrorPoints);
    // An empty first line sets the text off the box's top edge.
    box->TextLabel->setText(QLatin1Char('\n') + textLines.join(QLatin1Char('\n')));
    // Aligned to the top over the client's full width; tall enough for every line.
    box->TextLabel->setGeometry(0, 0, box->ClientArea->width(),
                                std::max(ErrorHeight * 2 / 3, box->TextLabel->sizeHint().height()));
    box->FitErrorText(textLines);
    box->AddOkButton();
    if (!offer.isEmpty())
        box->AddOfferButton(offer);
    box->setFixedSize(box->size());
    CenterBox(*box);
    return box;
}

void TMsgBox::AddLabel(int points) {
    TextLabel = new QLabel(ClientArea);
    TextLabel->setFont(DialogFont(points));
    TextLabel->setAlignment(Qt::AlignCenter);
    TextLabel->setGeometry(ClientArea->rect());
}

void TMsgBox::AddOkButton() {
    Ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"),
                         ClientArea);
    Ok->setFont(DialogFont(ErrorPoints));
    Ok->setDefault(true);
    Ok->setAutoDefault(true);
    connect(Ok, &QPushButton::clicked, this, &QDialog::accept);
    Ok->setGeometry((width() - ButtonWidth) / 2, height() - ButtonHeight - ButtonGap, ButtonWidth,
                    ButtonHeight);
}

// Beside OK, which moves left to make room; the box widens when both do not fit.
void TMsgBox::AddOfferButton(const QString& offer) {
    auto* button = new QPushButton(offer, ClientArea);
    button->setObjectName(QStringLiteral("OfferButton"));
    button->setFont(DialogFont(ErrorPoints));
    const int buttonWidth = std::max(ButtonWidth, button->sizeHint().width());
    if (width() < ButtonWidth + buttonWidth + 3 * ButtonGap)
        SetBoxSize(ButtonWidth + buttonWidth + 3 * ButtonGap, height());
    const int left = (width() - ButtonWidth - buttonWidth - ButtonGap) / 2;
    Ok->move(left, Ok->y());
    button->setGeometry(left + ButtonWidth + ButtonGap, Ok->y(), buttonWidth, Ok->height());
    connect(button, &QPushButton::clicked, this, [this] { done(OfferChosen); });
}

// Under the text, which keeps the space above it.
void TMsgBox::AddCancelButton(const std::function<void()>& onCancel) {
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), ClientArea);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setFont(DialogFont(ErrorPoints));
    const int top = ClientArea->height() - ButtonHeight - ButtonGap;
    cancel->setGeometry((ClientArea->width() - ButtonWidth) / 2, top, ButtonWidth, ButtonHeight);
    TextLabel->setGeometry(0, 0, ClientArea->width(), top);
    connect(cancel, &QPushButton::clicked, this, onCancel);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::ApplicationShortcut);
    connect(escape, &QShortcut::activated, this, onCancel);
}

// The label spans the client area, so its width rule widens even a box with a short text.
void TMsgBox::FitErrorText(const QStringList& textLines) {
    if (TextLabel->width() > LabelWidthLimit)
        SetBoxSize(TextLabel->width() + 16, height());
    const QFontMetrics metrics = TextLabel->fontMetrics();
    const int neededWidth = WidestLine(metrics, textLines) + FrameWidth() + 16;
    if (width() < neededWidth)
        SetBoxSize(neededWidth, height());
    // The empty first line, the text's first line and one more for each line break.
    const int lineCount = 1 + static_cast<int>(textLines.size());
    const int neededHeight = lineCount * (metrics.height() + 2) + FrameHeight() + 40;
    if (height() < neededHeight)
        SetBoxSize(width(), neededHeight);
}

int TMsgBox::FrameWidth() const {
    return 2 * Border;
}

int TMsgBox::FrameHeight() const {
    return 2 * Border;
}

// A hidden box gets its resize event only when it is shown, so every size change of ours lays
// out the client area at once.
void TMsgBox::SetBoxSize(int width, int height) {
    resize(width, height);
    LayOutClient();
}

void TMsgBox::LayOutClient() {
    ClientArea->setGeometry(rect().adjusted(Border, Border, -Border, -Border));
    if (TextLabel)
        TextLabel->resize(ClientArea->width(), TextLabel->height());
}

void TMsgBox::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOutClient();
}

void TMsgBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TMsgBox::SetText(const QString& text) {
    const QString shown = QStringLiteral("  ") + text + QStringLiteral(" ...  ");
    TextLabel->setText(shown);
    const int needed = TextLabel->fontMetrics().horizontalAdvance(shown) + FrameWidth();
    if (width() < needed)
        SetBoxSize(needed, height());
    CenterBox(*this);
    QCoreApplication::processEvents();
}

std::unique_ptr<TMsgBox> ShowProgress(const QString& text) {
    return ShowProgress(text, nullptr);
}

std::unique_ptr<TMsgBox> ShowProgress(const QString& text, const std::function<void()>& onCancel) {
    std::unique_ptr<TMsgBox> box = TMsgBox::MakeProgress(text, onCancel);
    box->show();
    box->SetText(text);
    box->setFixedSize(box->size());
    return box;
}

void ShowError(const QString& text) {
    const std::unique_ptr<TMsgBox> box = TMsgBox::MakeError(text, QString());
    Modal::Current().ShowErrorBox(*box, text);
}

bool ShowErrorOffering(const QString& text, const QString& offer) {
    const std::unique_ptr<TMsgBox> box = TMsgBox::MakeError(text, offer);
    Modal::Current().ShowErrorBox(*box, text);
    return box->result() == OfferChosen;
}
