#include "tests/support/FreshLink.h"

#include "link/Link.h"
#include "link/Settings.h"
#include "link/StatusText.h"

namespace {

void Reset() {
    std::lock_guard lock(LinkMutex());
    CloseAllPorts();
    CloseLinkSocket(Link().monitorSocket);
    Link() = LinkState{};
    IsChinese = false;
    SetStatusText(u"");
    SetWaitCursorHook({});
    SetConnectAttemptObserver({});
}

}  // namespace

FreshLink::FreshLink() {
    Reset();
    SetSettingsFolder(folder_.path());
}

FreshLink::~FreshLink() {
    Reset();
}
