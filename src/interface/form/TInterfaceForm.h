#pragma once

#include "interface/params/XValueLocation.h"

#include <QDialog>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class IParam;
class QMenu;
class XParamButton;
class XParamCombo;
class XParamEdit;
class XParamSlider;
class XSection;
class IModelHost;

// The base of the toolkit's windows: the dark look of the look-and-feel settings, a top strip
// for buttons (PagePanel) over the client area for parameter rows (PagesPanel), the row cursor
// that the row builders advance, window placement with the "Center" and "Default" commands, and
// the window's Tab handling. Everything runs on the window thread.
class TInterfaceForm : public QDialog {
public:
    // Where the window system puts the window when it is first shown.
    enum class TPosition { Designed, ScreenCenter, DesktopCenter };

    // Designed as a frameless 766 x 592 client area; a derived window sets its own window flags
    // and sizes. The look comes from the settings in force now.
    explicit TInterfaceForm(QWidget* owner = nullptr);
    ~TInterfaceForm() override;

    // The strip for buttons (at the bottom with the BottomButtons setting) and the client area
    // for the rows.
    QWidget* PagePanel() const { return StripPanel; }
    QWidget* PagesPanel() const { return ClientPanel; }
    // Holds every row; the derived window creates it inside PagesPanel before it builds rows.
    QWidget* PageBox() const { return RowBox; }
    void SetPageBox(QWidget* box) { RowBox = box; }
    // Handed to every binder that a row builder creates; supplies ModelName for placement. A
    // derived window sets it before it builds rows; owned, so that it outlives every row.
    IModelHost* Model() const { return ModelHost.get(); }
    void SetModel(std::unique_ptr<IModelHost> model);

    // The bytes of the record against which the row builders measure a binder's Offset; may be
    // empty when no row is bound. A bound field must lie inside it.
    std::span<const std::byte> RecordBase() const { return RecordBytes; }
    void SetRecordBase(std::span<const std::byte> record) { RecordBytes = record; }
    // The row cursor: where the next row builder puts its row. RowBottom is the largest RowTop
    // a row builder has reached; it never decreases, and moving the cursor leaves it alone.
    std::int32_t RowLeft() const { return Cursor.Left; }
    std::int32_t RowTop() const { return Cursor.Top; }
    std::int32_t RowBottom() const { return Cursor.Bottom; }
    void MoveRowTo(std::int32_t left, std::int32_t top);

    // While hosted (the start), placement is neither restored nor saved and the placement
    // commands are not offered; a stand-alone window clears it right after construction.
    bool IsHosted() const { return Hosted; }
    void SetHosted(bool hosted) { Hosted = hosted; }
    // Lets a hosted window be closed.
    void SetAllowClose(bool allow) { AllowClose = allow; }
    // Width and height are stored and restored with the position.
    void SetStoreSize(bool store) { StoreSize = store; }
    // Closing the window ends the application.
    void SetTerminateOnClose(bool terminate) { TerminateOnClose = terminate; }
    // The start position; RestorePlacement returns it to Designed once it has moved the window.
    TPosition Position() const { return StartPosition; }
    void SetPosition(TPosition position) { StartPosition = position; }

    // Whether RestorePlacement has run its one restore.
    bool PlacementRestored() const { return Restored; }
    // Left, top, width and height recorded at the first placement; "Default" returns to them.
    QRect DefaultBounds() const { return FirstPlacement; }
    // Placement values that RestorePlacement took as missing because they were of the wrong
    // kind; the window that owns the settings reports them with its own.
    const QStringList& IgnoredPlacementValues() const { return IgnoredValues; }

    // Called by every row builder right after it created a section or binder, with Tag 0.
    virtual void RegisterParam(IParam* param, std::int32_t tag);
    // Called when a binder reports a change of the modified state.
    virtual void UpdateModifiedMarker();
    // Adds a derived window's commands to the strip's menu, after "Center" and "Default".
    virtual void AddStripCommands(QMenu& menu);

    // Row builders: each creates one row at the cursor in PageBox, registers it, binds it to
    // its field of the record (nullptr for none) and moves the cursor down. The plain builders
    // bind a 32-bit field and the Byte builders a byte; a field of the other type does not
    // compile. A field outside RecordBase raises std::logic_error before any row is made.
    XSection* AddSection(const QString& name);
    XParamButton* AddSwitch(XValueRef<std::int32_t> value, const QString& caption,
                            std::int32_t width, std::int32_t height);
    XParamButton* AddByteSwitch(XValueRef<std::uint8_t> value, const QString& caption,
                                std::int32_t width, std::int32_t height);
    XParamCombo* AddList(XValueRef<std::int32_t> value, const QString& name, const QString& items,
                         bool noCaption, const QString& caption, std::int32_t width,
                         XParamCombo** sharedList, bool hideDashed, bool markup);
    XParamCombo* AddByteList(XValueRef<std::uint8_t> value, const QString& name,
                             const QString& items, bool noCaption, const QString& caption,
                             std::int32_t width, XParamCombo** sharedList, bool hideDashed,
                             bool markup);
    XParamSlider* AddKnob(XValueRef<std::int32_t> value, const QString& name, std::int32_t knobMin,
                          std::int32_t knobMax, std::int32_t fieldMin, std::int32_t fieldMax,
                          const QString& caption, bool hexadecimal);
    XParamSlider* AddByteKnob(XValueRef<std::uint8_t> value, const QString& name,
                              std::int32_t knobMin, std::int32_t knobMax, std::int32_t fieldMin,
                              std::int32_t fieldMax, const QString& caption, bool hexadecimal);
    XParamEdit* AddTextField(const QString& name, std::int32_t width, std::int32_t height,
                             const QString& caption);

    // Whether the window may close: always for a stand-alone window.
    virtual bool FormCloseQuery();
    // The close action, run before the window hides: with TerminateOnClose the application is
    // told to end. A derived window adds its own steps first and then calls this one.
    virtual void FormClose();
    // Handles the Tab character before the focused control sees it; answers whether it did.
    virtual bool FormKeyPress(QKeyEvent& event);

    // Gives the window the keyboard focus; ignored while the window is hidden.
    void SetFocus();
    // RestorePlacement, then the modal show; answers the dialog's result.
    int ShowModal();
    // RestorePlacement, then an ordinary show.
    void ShowPlaced();

    // Restores the stored placement once; answers whether it did anything.
    bool RestorePlacement();
    // Stores the placement; answers whether it did.
    bool SavePlacement();
    // The "Center" command.
    void CenterOnScreen();
    // The "Default" command.
    void RestoreDefaultBounds();
    void RememberDefaultBounds();
    void KeepOnScreen();

    // Sizes that take effect at once, also on a hidden window, where resize() would lay out the
    // panels only when the window is shown.
    void SetClientSize(int width, int height);
    void SetPagePanelHeight(int height);

    // The window's outer left, top, width and height.
    QRect Bounds() const;
    void SetBounds(QRect outer);

    // The "Center" and "Default" commands and the derived window's own, offered on a right click
    // on PagePanel outside any button, and on the Menu key or Shift+F10 anywhere in the window,
    // once the window has been shown stand-alone; empty before.
    QMenu* PlacementMenu() const { return StripMenu; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct XRowCursor {
        std::int32_t Left = 0;
        std::int32_t Top = 0;
        std::int32_t Bottom = 0;
    };

    // The row builders of both field widths: they bind Value and move the cursor below the row.
    XParamButton* AddSwitchAt(XValueLocation value, const QString& caption, std::int32_t width,
                              std::int32_t height);
    XParamCombo* AddListAt(XValueLocation value, const QString& name, const QString& items,
                           bool noCaption, const QString& caption, std::int32_t width,
                           XParamCombo** sharedList, bool hideDashed, bool markup);
    XParamSlider* AddKnobAt(XValueLocation value, const QString& name, std::int32_t knobMin,
                            std::int32_t knobMax, std::int32_t fieldMin, std::int32_t fieldMax,
                            const QString& caption, bool hexadecimal);
    // The cursor goes down to Top, and RowBottom follows when Top is below it.
    void EndRowAt(std::int32_t top);
    void AlignPanels();
    void AddPlacementCommands();
    void OfferPlacementMenu(QPoint position);
    bool OpenStripMenuFromKeyboard();
    void FocusFirstTabStop();
    QString SettingsKey() const;
    bool CanStorePlacement() const;
    QRect TitleBarAt(QRect outer) const;
    QRect FirstControlAt(QRect outer) const;

    QWidget* StripPanel = nullptr;
    QWidget* ClientPanel = nullptr;
    QWidget* RowBox = nullptr;
    std::unique_ptr<IModelHost> ModelHost;
    std::span<const std::byte> RecordBytes;
    XRowCursor Cursor;
    bool Hosted = true;
    bool AllowClose = false;
    bool StoreSize = false;
    bool TerminateOnClose = false;
    TPosition StartPosition = TPosition::Designed;
    bool Restored = false;
    QRect FirstPlacement;
    QStringList IgnoredValues;
    QMenu* StripMenu = nullptr;
    // Decided once by the BottomButtons setting in force at construction.
    bool PagePanelAtBottom = false;
    bool ShownBefore = false;
};
