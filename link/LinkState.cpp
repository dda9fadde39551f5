#include "link/LinkState.h"

LinkState &Link() {
    static LinkState link;
    return link;
}

std::recursive_mutex &LinkMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}
