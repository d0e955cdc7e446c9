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

// Beside OK, which moves left to make room; the box widens when both do not fit.
void AddOfferButton(TMsgBox& box, const QString& offer) {
    auto* button = new QPushButton(offer, box.Client);
    button->setObjectName(QStringLiteral("OfferButton"));
    button->setFont(DialogFont(ErrorPoints));
    const int width = std::max(ButtonWidth, button->sizeHint().width());
    if (box.width() < ButtonWidth + width + 3 * ButtonGap)
        box.SetBoxSize(ButtonWidth + width + 3 * ButtonGap, box.height());
    const int left = (box.width() - ButtonWidth - width - ButtonGap) / 2;
    box.Button->move(left, box.Button->y());
    button->setGeometry(left + ButtonWidth + ButtonGap, box.Button->y(), width,
                        box.Button->height());
    QObject::connect(button, &QPushButton::clicked, &box, [&box] { box.done(OfferChosen); });
}

// Under the text, which keeps the space above it.
void AddCancelButton(TMsgBox& box, const std::function<void()>& onCancel) {
    box.Button = nullptr;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), box.Client);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setFont(DialogFont(ErrorPoints));
    const int top = box.Client->height() - ButtonHeight - ButtonGap;
    cancel->setGeometry((box.Client->width() - ButtonWidth) / 2, top, ButtonWidth, ButtonHeight);
    box.Label->setGeometry(0, 0, box.Client->width(), top);
    QObject::connect(cancel, &QPushButton::clicked, &box, onCancel);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &box);
    escape->setContext(Qt::ApplicationShortcut);
    QObject::connect(escape, &QShortcut::activated, &box, onCancel);
}

void AddOkButton(TMsgBox& box) {
    box.Button = new QPushButton(box.style()->standardIcon(QStyle::SP_DialogOkButton),
                                 QStringLiteral("OK"), box.Client);
    box.Button->setFont(DialogFont(ErrorPoints));
    box.Button->setDefault(true);
    box.Button->setAutoDefault(true);
    QObject::connect(box.Button, &QPushButton::clicked, &box, &QDialog::accept);
    box.Button->setGeometry((box.width() - ButtonWidth) / 2,
                            box.height() - ButtonHeight - ButtonGap, ButtonWidth, ButtonHeight);
}

// The label spans the client area, so its width rule widens even a box with a short text.
void FitErrorBox(TMsgBox& box, const QStringList& textLines) {
    if (box.Label->width() > LabelWidthLimit)
        box.SetBoxSize(box.Label->width() + 16, box.height());
    const QFontMetrics metrics = box.Label->fontMetrics();
    const int neededWidth = WidestLine(metrics, textLines) + box.FrameWidth() + 16;
    if (box.width() < neededWidth)
        box.SetBoxSize(neededWidth, box.height());
    // The empty first line, the text's first line and one more for each line break.
    const int lineCount = 1 + static_cast<int>(textLines.size());
    const int neededHeight = lineCount * (metrics.height() + 2) + box.FrameHeight() + 40;
    if (box.height() < neededHeight)
        box.SetBoxSize(box.width(), neededHeight);
}

} // namespace

TMsgBox::TMsgBox(const QString& windowText, int width, int height)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
    setWindowTitle(windowText);
    Client = new QWidget(this);
    SetBoxSize(width, height);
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
    Client->setGeometry(rect().adjusted(Border, Border, -Border, -Border));
    if (Label)
        Label->resize(Client->width(), Label->height());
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
    Label->setText(shown);
    const int needed = Label->fontMetrics().horizontalAdvance(shown) + FrameWidth();
    if (width() < needed)
        SetBoxSize(needed, height());
    CenterBox(*this);
    QCoreApplication::processEvents();
}

std::unique_ptr<TMsgBox> ShowProgress(const QString& text) {
    return ShowProgress(text, nullptr);
}

std::unique_ptr<TMsgBox> ShowProgress(const QString& text, const std::function<void()>& onCancel) {
    // The window text names the transfer for the window list and screen readers.
    auto box = std::make_unique<TMsgBox>(text, ProgressWidth, ProgressHeight);
    box->Label = new QLabel(box->Client);
    box->Label->setFont(DialogFont(ProgressPoints));
    box->Label->setAlignment(Qt::AlignCenter);
    box->Label->setGeometry(box->Client->rect());
    if (onCancel)
        AddCancelButton(*box, onCancel);
    box->show();
    box->SetText(text);
    box->setFixedSize(box->size());
    return box;
}

namespace {

// The error box's text, sized to it, with its OK button; Offer adds a second button.
void BuildErrorBox(TMsgBox& box, const QString& text, const QString& offer) {
    const QStringList textLines = Lines(text);
    box.Label = new QLabel(box.Client);
    box.Label->setFont(DialogFont(ErrorPoints));
    box.Label->setAlignment(Qt::AlignCenter);
    // An empty first line sets the text off the box's top edge.
    box.Label->setText(QLatin1Char('\n') + textLines.join(QLatin1Char('\n')));
    // Aligned to the top over the client's full width; tall enough for every line.
    box.Label->setGeometry(0, 0, box.Client->width(),
                           std::max(ErrorHeight * 2 / 3, box.Label->sizeHint().height()));
    FitErrorBox(box, textLines);
    AddOkButton(box);
    if (!offer.isEmpty())
        AddOfferButton(box, offer);
    box.setFixedSize(box.size());
    CenterBox(box);
}

} // namespace

void ShowError(const QString& text) {
    TMsgBox box(QStringLiteral("Error"), ErrorWidth, ErrorHeight);
    BuildErrorBox(box, text, QString());
    Modal::Current().ShowErrorBox(box, text);
}

bool ShowErrorOffering(const QString& text, const QString& offer) {
    TMsgBox box(QStringLiteral("Error"), ErrorWidth, ErrorHeight);
    BuildErrorBox(box, text, offer);
    Modal::Current().ShowErrorBox(box, text);
    return box.result() == OfferChosen;
}
