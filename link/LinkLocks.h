#pragma once

#include <functional>
#include <mutex>

// The link's own locking; only link/ includes this.
//
// LinkMutex() is held across opening, writing and closing, and guards the handles and the
// printer socket. LinkSettingsMutex() guards every other field of LinkState; it is held
// only for short reads and changes, never while a printer is waited for, so the settings
// can always be read and changed at once. An operation reads the settings it needs under
// the settings lock, inside its hold of the link.
std::recursive_mutex &LinkMutex();
std::mutex &LinkSettingsMutex();

// Holds the link for one operation. Work left for "when the link is free" runs when the
// outermost operation of this thread ends, before the link is let go.
class LinkOperation {
  public:
    LinkOperation();
    ~LinkOperation();
    LinkOperation(const LinkOperation &) = delete;
    LinkOperation &operator=(const LinkOperation &) = delete;

  private:
    std::unique_lock<std::recursive_mutex> lock_;
};

// Runs action at once when no other thread holds the link (on this thread, holding it),
// else right after the operation that holds it ends. Never waits.
void WhenLinkIsFree(std::function<void()> action);
