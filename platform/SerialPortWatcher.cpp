#include "platform/SerialPortWatcher.h"

#include <libudev.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

bool Add(int epoll, int fd) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    return epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

}  // namespace

SerialPortWatcher::SerialPortWatcher(const std::vector<std::string> &folders) : folders_(folders) {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) {
        return;
    }
    bool watching = false;
    if (!folders_.empty()) {
        inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        bool watched = false;
        for (const std::string &folder : folders_) {
            watched = inotify_add_watch(
                          inotify_, folder.c_str(),
                          IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB) >= 0 ||
                      watched;
        }
        if (inotify_ >= 0 && watched && Add(epoll_, inotify_)) {
            watching = true;
        } else if (inotify_ >= 0) {
            close(inotify_);
            inotify_ = -1;
        }
    }
    udev_ = udev_new();
    if (udev_ != nullptr) {
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
        if (monitor_ != nullptr &&
            udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr) >= 0 &&
            udev_monitor_enable_receiving(monitor_) >= 0 &&
            Add(epoll_, udev_monitor_get_fd(monitor_))) {
            watching = true;
        } else {
            udev_monitor_unref(monitor_);
            monitor_ = nullptr;
        }
    }
    if (!watching) {
        close(epoll_);
        epoll_ = -1;
    }
}

SerialPortWatcher::~SerialPortWatcher() {
    if (inotify_ >= 0) {
        close(inotify_);
    }
    if (epoll_ >= 0) {
        close(epoll_);
    }
    udev_monitor_unref(monitor_);
    udev_unref(udev_);
}

bool SerialPortWatcher::readChanges() {
    bool changed = false;
    if (inotify_ >= 0) {
        alignas(inotify_event) char buffer[4096];
        while (read(inotify_, buffer, sizeof buffer) > 0) {
            changed = true;
        }
    }
    if (monitor_ != nullptr) {
        while (udev_device *device = udev_monitor_receive_device(monitor_)) {
            changed = true;
            udev_device_unref(device);
        }
    }
    return changed;
}
