/*
 * Counts nested holds and calls the followers, in order, only when the count leaves zero or
 * returns to it.
 */
#include "editor/XBusyState.h"

#include <algorithm>
#include <utility>

void XBusyState::Follow(TFollower follower) {
    Followers.push_back(std::move(follower));
}

void XBusyState::Set(bool nowBusy) {
    const bool was = Busy();
    Holders = nowBusy ? Holders + 1 : std::max(Holders - 1, 0);
    if (Busy() == was)
        return;
    for (const TFollower& follower : Followers)
        follower(Busy());
}
