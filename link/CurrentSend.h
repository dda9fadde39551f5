#pragma once

#include "link/SendControl.h"

#include <cstdint>

// The send that holds the link, seen from inside the link (only link/ includes this).
// SendToPrinter makes one while it holds the link; its stop descriptor turns readable
// when the send's control is cancelled or CancelCurrentSend() is called.
class CurrentSend {
  public:
    CurrentSend(SendControl *control, int64_t total);
    ~CurrentSend();
    CurrentSend(const CurrentSend &) = delete;
    CurrentSend &operator=(const CurrentSend &) = delete;

    int StopFd() const;
    bool Stopped() const;
    // To the record of CurrentSendProgress(), to the control and its onProgress.
    void Report(const SendProgress &progress);
    void ReportSent(int64_t sent);

  private:
    SendControl *control_;
    int64_t total_;
};

// OpenPrinterPort for a send that holds the link: settings gets the settings the opening
// went by; a connection attempt is reported and ends when the send is stopped (stopped is
// then set and the link is left closed).
bool OpenPrinterPortForSend(CurrentSend &send, LinkState &settings, bool &stopped);
