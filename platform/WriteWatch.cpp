/*
 * Looks at the stop descriptor without waiting or consuming what made it readable.
 */
#include "platform/WriteWatch.h"

#include <poll.h>

bool StopRequested(int stopFd) {
    if (stopFd < 0) {
        return false;
    }
    pollfd stop{stopFd, POLLIN, 0};
    return poll(&stop, 1, 0) > 0 && (stop.revents & POLLIN) != 0;
}
