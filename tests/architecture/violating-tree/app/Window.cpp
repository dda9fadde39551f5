// A window that takes the link's lock and closes a handle itself.
#include "platform/SerialDevice.h"

void OnPortChanged() {
    std::lock_guard lock(LinkMutex());
    CloseSerialDevice(Link().serialHandle);
}
