/*
 * Holds the monitor's connection to the printer, keeping the descriptor both in the object and in
 * the shared monitor socket. Connect copies the address from the link settings when it starts, so
 * ChooseMonitorAddress affects only connections made after it. Send and TakeArrived rely on the
 * non-blocking mode that Connect sets.
 */
#include "net/core/MonitorLinkConnection.h"

#include "link/Link.h"
#include "link/StatusText.h"
#include "net/core/MonitorTexts.h"
#include "platform/Sockets.h"

void ChooseMonitorAddress() {
    bool followsPrinterIp = false;
    ChangeLinkSettings([&followsPrinterIp](LinkState &link) {
        followsPrinterIp = link.defaultMonitorIp;
        if (followsPrinterIp) {
            link.monitorIp = link.panelPrinterIp;
        }
        link.monitorPort = kMonitorPort;
    });
    if (followsPrinterIp) {
        SetStatusText(Pick(kMonitorOpenChinese, kMonitorOpenEnglish));
    }
}

MonitorLinkConnection::MonitorLinkConnection(const RunFlag &flag) : flag_(flag) {}

MonitorLinkConnection::~MonitorLinkConnection() {
    Close();
}

bool MonitorLinkConnection::Connect() {
    Close();
    const LinkState link = LinkSettings();
    const uint32_t ip = link.monitorIp;
    const uint16_t port = link.monitorPort;
    int socket = kInvalidHandle;
    if (ConnectWithTimeout(socket, ip, port, kConnectTimeout, flag_.WakeFd()) != 1) {
        return false;
    }
    // Until the descriptor is recorded below, Close() knows nothing of it, so a failure here has
    // to close it directly.
    if (!SetSocketBlocking(socket, false)) {
        CloseSocket(socket);
        return false;
    }
    SetMonitorSocket(socket_ = socket);
    return true;
}

bool MonitorLinkConnection::Send(std::span<const uint8_t> bytes) {
    return SendAll(socket_, bytes.data(), bytes.size(), 0) == static_cast<int64_t>(bytes.size());
}

size_t MonitorLinkConnection::TakeArrived(std::span<uint8_t> buffer) {
    const int64_t arrived = ReceiveSome(socket_, buffer.data(), buffer.size());
    return arrived > 0 ? static_cast<size_t>(arrived) : 0;
}

void MonitorLinkConnection::Close() {
    // Lets Connect() and the destructor call Close() freely, whether or not a connection is open.
    if (socket_ == kInvalidHandle) {
        return;
    }
    CloseMonitorSocket();
    socket_ = kInvalidHandle;
}
