#pragma once

#include <functional>
#include <vector>

// Whether a transfer owns the synthesizer. While it does, the commands that change the bank or
// start MIDI traffic are refused; each asks Busy, and the controls that start them follow the
// state as it changes.
class XBusyState {
public:
    using TFollower = std::function<void(bool busy)>;

    bool Busy() const { return Holders > 0; }
    // Followers hear every change, in the order they were added.
    void Follow(TFollower follower);
    // Every Set(true) is matched by one Set(false); the state stays busy while any is unmatched,
    // so a session that runs inside another and ends first never frees the outer one's hold.
    void Set(bool busy);

private:
    int Holders = 0;
    std::vector<TFollower> Followers;
};
