/*
 * Returns the link's global state to its starting values before and after each test that holds the
 * fixture.
 */
#include "tests/support/FreshLink.h"

#include "link/Link.h"
#include "link/Settings.h"
#include "link/StatusText.h"

namespace {

void Reset() {
    CloseAllPorts();
    CloseMonitorSocket();
    ChangeLinkSettings([](LinkState &link) { link = LinkState{}; });
    IsChinese = false;
    SetStatusText(u"");
    SetConnectAttemptObserver({});
}

}  // namespace

FreshLink::FreshLink() {
    Reset();
    SetSettingsFolder(folder_.path());
}

// Members are destroyed after this body, so the settings folder still exists while the ports
// close.
FreshLink::~FreshLink() {
    Reset();
}
