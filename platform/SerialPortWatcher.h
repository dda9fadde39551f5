#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// Notices that serial ports came or went: udev's tty devices, and the given device files
// (ports mapped to files outside /dev, such as stand-ins, of which udev knows nothing)
// being made, removed or changed. Watch fd() for reading (a window wraps it in a socket
// notifier); when it is readable, readChanges() tells whether anything happened.
class SerialPortWatcher {
  public:
    explicit SerialPortWatcher(const std::vector<std::string> &files);
    ~SerialPortWatcher();
    SerialPortWatcher(const SerialPortWatcher &) = delete;
    SerialPortWatcher &operator=(const SerialPortWatcher &) = delete;

    // -1 when nothing could be watched.
    int fd() const { return epoll_; }
    const std::vector<std::string> &files() const { return files_; }
    // Never blocks.
    bool readChanges();

  private:
    std::vector<std::string> files_;
    // The names watched in each folder, by the folder's watch.
    std::map<int, std::set<std::string>> names_;
    int epoll_ = -1;
    int inotify_ = -1;
    struct udev *udev_ = nullptr;
    struct udev_monitor *monitor_ = nullptr;
};
