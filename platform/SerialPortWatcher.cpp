/*
 * Joins two sources of events behind one epoll descriptor: inotify on the folders of the given
 * files, and udev's monitor for tty devices. The constructor sets up each source on its own, so
 * that one can fail and the other still serve. readChanges then reads both until they are empty,
 * since epoll reports the descriptor as readable for as long as events wait.
 */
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

SerialPortWatcher::SerialPortWatcher(const std::vector<std::string> &files) : files_(files) {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) {
        return;
    }
    bool watching = false;
    if (!files_.empty()) {
        inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    }
    for (const std::string &file : files_) {
        const size_t slash = file.rfind('/');
        if (inotify_ < 0 || slash == std::string::npos) {
            continue;
        }
        // A file cannot be watched before it exists: its folder is.
        const std::string folder = slash == 0 ? "/" : file.substr(0, slash);
        // Adding the same folder again gives the same watch number, so /a/x and /a/y end up as two
        // names under one watch.
        const int watch =
            inotify_add_watch(inotify_, folder.c_str(),
                              IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB);
        if (watch >= 0) {
            names_[watch].insert(file.substr(slash + 1));
        }
    }
    if (!names_.empty() && Add(epoll_, inotify_)) {
        watching = true;
    } else if (inotify_ >= 0) {
        close(inotify_);
        inotify_ = -1;
    }
    udev_ = udev_new();
    if (udev_ != nullptr) {
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
        // The filter is set before receiving is enabled, so that devices of other subsystems do
        // not wake the watcher.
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
    // With neither source working, fd() must give -1 rather than a descriptor that never turns
    // readable.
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
        // The descriptor is non-blocking, so the loop ends with a failed read once the queue is
        // empty.
        for (ssize_t got; (got = read(inotify_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // An event about the folder itself carries no name. Other names in the folder are
                // reported too, and only those asked for count.
                if (event->len > 0) {
                    const auto names = names_.find(event->wd);
                    changed =
                        changed || (names != names_.end() && names->second.count(event->name) > 0);
                }
                // Records vary in size: the name, with its padding, follows the fixed part and is
                // counted in len.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }
    if (monitor_ != nullptr) {
        while (udev_device *device = udev_monitor_receive_device(monitor_)) {
            changed = true;
            // Each received device is a reference of ours to give back.
            udev_device_unref(device);
        }
    }
    return changed;
}
