#pragma once

#include "interface/controls/IParam.h"
#include "interface/controls/XLabel.h"
#include "interface/params/XParam.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

// A text on a caption and a plain one-line field inside a frame. The binder holds no value: the
// text lives in the field, and OnRead and OnWrite carry it to and from its owner. While
// TrackChanges is set every change of the text is written at once.
class XParamEdit : public XParam, public IParam, public IBinder {
public:
    using TEvent = std::function<void(XParamEdit&)>;

    // Width and Height are the frame's; an empty Caption shows Name.
    XParamEdit(QObject* owner, const QString& name, QWidget* parent, int left, int top, int width,
               int height, const QString& caption);
    ~XParamEdit() override;

    // OnRead clears it while it puts a text into the field, so that reading never writes.
    bool TrackChanges = false;
    bool NoModify = false;

private:
    // The field belongs to the row's container, as the window's other fields do; the binder
    // frees the caption and the frame unless the container went first.
    QPointer<QLineEdit> LineEdit;
    QPointer<XLabel> CaptionWidget;
    QPointer<QWidget> FrameWidget;

public:
    TEvent OnRead;
    TEvent OnWrite;

    QLineEdit& TextField() const { return *LineEdit; }
    XLabel& CaptionLabel() const { return *CaptionWidget; }
    QWidget& Frame() const { return *FrameWidget; }

    virtual void ReadValue();
    // Marks the bank modified, then hands the text to OnWrite.
    virtual void WriteValue();

    void Rebind(XValueLocation newLocation) override;
    // Text rows take no control changes.
    std::int32_t GetControllerNumber() const override { return 0; }
    void ApplyControlChange(std::uint8_t) override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
