#pragma once

#include <functional>
#include <vector>

// Whether a transfer owns the synthesizer. While it does, the commands that change the bank or
// start MIDI traffic are refused; each asks Busy, and the controls that start them follow the
// state as it changes.
class XBusyState {
public:
    using TFollower = std::function<void(bool busy)>;

    bool Busy() const { return busy; }
    // Followers hear every change, in the order they were added.
    void Follow(TFollower follower);
    void Set(bool busy);

private:
    bool busy = false;
    std::vector<TFollower> followers;
};
