#pragma once

#include <cstdint>

// What the window may ask of every parameter row, binder or section title
// alike. The binders keep Open, Grouped and GroupNumber for the window; they
// never act on them themselves.
class IParam {
public:
    virtual ~IParam() = default;

    virtual bool GetOpen() const = 0;
    virtual void SetOpen(bool open) = 0;
    virtual bool GetHighlight() const = 0;
    virtual void SetHighlight(bool highlight) = 0;
    virtual bool GetGrouped() const = 0;
    virtual void SetGrouped(bool grouped) = 0;
    virtual std::int32_t GetGroupNumber() const = 0;
    virtual void SetGroupNumber(std::int32_t groupNumber) = 0;
    // Top of the row's first control, in the container's pixels.
    virtual std::int32_t GetTop() const = 0;
    // Whether the row's main control is shown.
    virtual bool GetVisible() const = 0;
    // With companion set most rows ignore the request: it comes from a
    // neighbouring row that hides only its own controls.
    virtual void SetVisible(bool visible, bool companion) = 0;
    virtual void Repaint() = 0;
};
