#pragma once

#include "controls/KorvexDialog.h"

#include <cstdint>

class IpAddressField;
class QCheckBox;
class QComboBox;

// The communication settings window (dialog 132): serial framing, network connection
// time-out and the monitor address, kept in LinkState for the running program only.
// Opening it closes the serial port and the printer socket, so that the next send opens
// them with the settings chosen here.
class CComSetDialog : public KorvexDialog {
    Q_OBJECT
  public:
    explicit CComSetDialog(QWidget *parent = nullptr);

    void accept() override;

  private:
    void lockChanged();
    void defaultChanged();

    uint32_t rememberedPrinterIp_;
    QCheckBox *lock_;
    QCheckBox *defaultIp_;
    QComboBox *dataBits_;
    QComboBox *parity_;
    QComboBox *stopBits_;
    QComboBox *timeout_;
    IpAddressField *monitorIp_;
};
