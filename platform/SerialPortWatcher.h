#pragma once

#include <string>
#include <vector>

// Notices that serial ports came or went: udev's tty devices, and entries made, removed
// or changed in the given folders (the folders of ports mapped to devices outside /dev,
// such as stand-in files). Watch fd() for reading (a window wraps it in a socket
// notifier); when it is readable, readChanges() tells whether anything happened.
class SerialPortWatcher {
  public:
    explicit SerialPortWatcher(const std::vector<std::string> &folders);
    ~SerialPortWatcher();
    SerialPortWatcher(const SerialPortWatcher &) = delete;
    SerialPortWatcher &operator=(const SerialPortWatcher &) = delete;

    // -1 when nothing could be watched.
    int fd() const { return epoll_; }
    const std::vector<std::string> &folders() const { return folders_; }
    // Never blocks.
    bool readChanges();

  private:
    std::vector<std::string> folders_;
    int epoll_ = -1;
    int inotify_ = -1;
    struct udev *udev_ = nullptr;
    struct udev_monitor *monitor_ = nullptr;
};
