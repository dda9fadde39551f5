#pragma once

#include <QComboBox>
#include <QPointer>

#include <memory>

class QSocketNotifier;
class SerialPortModel;
class SerialPortWatcher;

// The main window's serial port list (1008): COM1 to COM255, each with the device it maps
// to and what the system knows of it, the present devices first. Once filled, it fills
// itself anew when serial devices come or go and before it drops down, keeping the
// chosen name.
class SerialPortList : public QComboBox {
    Q_OBJECT
  public:
    // Item data: the COM name, and whether its device is present.
    static constexpr int kNameRole = Qt::UserRole;
    static constexpr int kPresentRole = Qt::UserRole + 1;

    explicit SerialPortList(QWidget *parent = nullptr);
    ~SerialPortList() override;

    void refresh();
    // The COM name of the chosen entry; empty when none is chosen.
    QString currentName() const;
    // Chooses the entry of that name (in any case), else the first whose name begins with
    // it, as a list without an edit part does; none when no entry fits.
    void selectName(const QString &name);

    void showPopup() override;

  private:
    int IndexOf(const QString &name) const;
    void watch(const std::vector<std::string> &devices);
    void onDeviceNotice();

    SerialPortModel *entries_;
    std::unique_ptr<SerialPortWatcher> watcher_;
    QPointer<QSocketNotifier> notifier_;
    bool dropped_ = false;  // the list has dropped down at least once
};
