#include "editor/XBusyState.h"

#include <algorithm>
#include <utility>

void XBusyState::Follow(TFollower follower) {
    followers.push_back(std::move(follower));
}

void XBusyState::Set(bool nowBusy) {
    const bool was = Busy();
    holders = nowBusy ? holders + 1 : std::max(holders - 1, 0);
    if (Busy() == was)
        return;
    for (const TFollower& follower : followers)
        follower(Busy());
}
