#include "editor/XBusyState.h"

#include <utility>

void XBusyState::Follow(TFollower follower) {
    followers.push_back(std::move(follower));
}

void XBusyState::Set(bool nowBusy) {
    busy = nowBusy;
    for (const TFollower& follower : followers)
        follower(busy);
}
