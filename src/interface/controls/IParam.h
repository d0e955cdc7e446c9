#pragma once

// A row of a window, binder or section title alike: the window lists its rows in creation order
// and asks a binder among them for IBinder.
class IParam {
public:
    virtual ~IParam() = default;
};
