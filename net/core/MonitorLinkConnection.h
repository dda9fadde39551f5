#pragma once

#include "link/LinkState.h"
#include "net/core/MonitorCycle.h"
#include "net/core/RunFlag.h"

// The port the monitor watches, whatever the communication settings hold.
inline constexpr uint16_t kMonitorPort = 4000;

// What starting the monitor does to LinkState's monitor address: it takes the printer IP
// while the default-IP flag is set (StatusText then says that monitoring is open), and
// port kMonitorPort.
void ChooseMonitorAddress();

// The monitor socket of LinkState, connected to LinkState's monitor address with a fixed
// 1-second time-out (not the link's own). Clearing the run flag ends a connection attempt
// at once. Once connected the socket does not block: a read takes what has arrived and a
// send that cannot go at once fails.
class MonitorLinkConnection : public MonitorConnection {
  public:
    static constexpr Timeout kConnectTimeout{1, 0};

    explicit MonitorLinkConnection(const RunFlag &flag);
    ~MonitorLinkConnection() override;
    MonitorLinkConnection(const MonitorLinkConnection &) = delete;
    MonitorLinkConnection &operator=(const MonitorLinkConnection &) = delete;

    bool Connect() override;
    bool Send(std::span<const uint8_t> bytes) override;
    size_t TakeArrived(std::span<uint8_t> buffer) override;
    void Close() override;

  private:
    const RunFlag &flag_;
    // The descriptor LinkState's monitor socket holds while connected; only the monitor
    // opens and closes it.
    int socket_ = kInvalidHandle;
};

// The cycle's pauses, ended early when the run flag is cleared.
class RunFlagClock : public MonitorClock {
  public:
    explicit RunFlagClock(const RunFlag &flag) : flag_(flag) {}
    void Wait(std::chrono::milliseconds duration) override { flag_.WaitWhileSet(duration); }

  private:
    const RunFlag &flag_;
};
