#pragma once

// Whether the bank in memory differs from its bank file. Only the window thread touches it.
struct XMulti {
    bool Modified = false;
};
