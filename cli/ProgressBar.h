#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "link/SendControl.h"

// One line of the bar: the share of the block sent, as a bar and a percentage, then the
// progress window's text ("[########------------]  40% Sent 8000 of 20000 bytes"); a
// connection attempt has its text alone. At most columns - 1 cells wide, a Chinese
// character taking two, so that the terminal never wraps it; a narrow terminal loses the
// bar first, then the end of the text.
std::string ProgressBarLine(const SendProgress &progress, int columns);

// Draws the bar of the sends made with control() on the terminal fd, once they have run
// as long as the windows wait before their progress window, and erases it at the end.
// Draws nothing when fd is not a terminal (a script, a pipe, a file).
class SendProgressBar {
  public:
    explicit SendProgressBar(int fd);
    ~SendProgressBar();
    SendProgressBar(const SendProgressBar &) = delete;
    SendProgressBar &operator=(const SendProgressBar &) = delete;

    SendControl &control() { return control_; }

  private:
    void Draw();
    void Write(const std::string &text) const;

    const int fd_;
    SendControl control_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool ending_ = false;
    std::thread drawer_;
};
