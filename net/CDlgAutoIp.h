#pragma once

#include <QDialog>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "net/core/DiscoveryDatagrams.h"
#include "net/core/DiscoverySearch.h"
#include "net/core/DiscoverySocket.h"

class IpAddressField;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

// The automatic-IP window (dialog 204): finds the network printers of the segment by a
// FIND broadcast on UDP port 9000, lists those that answer by MAC address, and gives the
// chosen one a new IP address, mask and gateway by a SAVE broadcast, without any
// connection to it. It uses sockets of its own and leaves the printer link alone.
class CDlgAutoIp : public QDialog {
    Q_OBJECT
  public:
    explicit CDlgAutoIp(QWidget *parent = nullptr);
    ~CDlgAutoIp() override;

    // Where the next Search and Save send their datagrams and listen.
    void setEndpoints(DiscoveryEndpoints endpoints);

  private:
    void search();
    void endSearch();
    void addPrinter(unsigned generation, const DiscoveredPrinter &printer, uint32_t sender);
    void searchFailed(unsigned generation, int error, bool searchEnded);
    void findNotSent(unsigned generation, int error);
    void fillFromSelection();
    void save();
    void testPrint();
    void dhcpClicked();

    void readControls();
    void writeControls();
    void showAnswered();
    void report(const std::u16string &text, bool inBox);
    std::optional<DiscoveredPrinter> selectedRecord() const;

    QListWidget *list_;
    IpAddressField *ip_;
    IpAddressField *mask_;
    IpAddressField *gateway_;
    QLineEdit *port_;
    QLabel *portNote_;
    QCheckBox *dhcp_;
    QLabel *answered_;
    QTimer noAnswerHint_;

    // The window's state, read from and written to the controls.
    uint32_t ipValue_ = 0;
    uint32_t maskValue_ = 0;
    uint32_t gatewayValue_ = 0;
    int dhcpFlag_ = 0;
    unsigned portValue_ = kSavedPrinterPort;

    DiscoveryEndpoints endpoints_;
    std::unique_ptr<DiscoverySearch> search_;
    unsigned generation_ = 0;  // events of an earlier search are dropped
    bool searched_ = false;
    bool searchStopped_ = false;
    bool hintDue_ = false;
    // Every printer that answered the current search: its address and MAC text.
    std::set<std::pair<uint32_t, std::string>> answeredBy_;
    // The record whose addresses the fields were filled with; Save goes to it.
    std::optional<DiscoveredPrinter> filledFrom_;
    // Once the user has picked an entry, new answers leave the selection alone.
    bool userChose_ = false;
    bool placing_ = false;
};
