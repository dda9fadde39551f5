#include "net/core/MonitorLinkConnection.h"

#include "link/Link.h"
#include "link/StatusText.h"
#include "net/core/MonitorTexts.h"
#include "platform/Sockets.h"

#include <mutex>

void ChooseMonitorAddress() {
    std::lock_guard lock(LinkMutex());
    LinkState &link = Link();
    if (link.defaultMonitorIp) {
        link.monitorIp = link.panelPrinterIp;
        SetStatusText(Pick(kMonitorOpenChinese, kMonitorOpenEnglish));
    }
    link.monitorPort = kMonitorPort;
}

MonitorLinkConnection::MonitorLinkConnection(const RunFlag &flag) : flag_(flag) {}

MonitorLinkConnection::~MonitorLinkConnection() {
    Close();
}

bool MonitorLinkConnection::Connect() {
    Close();
    uint32_t ip = 0;
    uint16_t port = 0;
    {
        std::lock_guard lock(LinkMutex());
        ip = Link().monitorIp;
        port = Link().monitorPort;
    }
    int socket = kInvalidHandle;
    if (ConnectWithTimeout(socket, ip, port, kConnectTimeout, flag_.WakeFd()) != 1) {
        return false;
    }
    if (!SetSocketBlocking(socket, false)) {
        CloseSocket(socket);
        return false;
    }
    std::lock_guard lock(LinkMutex());
    Link().monitorSocket = socket_ = socket;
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
    if (socket_ == kInvalidHandle) {
        return;
    }
    std::lock_guard lock(LinkMutex());
    CloseLinkSocket(Link().monitorSocket);
    socket_ = kInvalidHandle;
}
