#include "app/SerialPortList.h"

#include "link/PortNames.h"
#include "platform/SerialPortWatcher.h"

#include <QAbstractItemView>
#include <QPalette>
#include <QSocketNotifier>
#include <QStandardItemModel>

SerialPortList::SerialPortList(QWidget *parent) : QComboBox(parent) {
    // The box is narrower than its entries; the whole entry shows when the mouse rests.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { setToolTip(currentText()); });
}

SerialPortList::~SerialPortList() {
    delete notifier_;
}

void SerialPortList::refresh() {
    const QString chosen = currentName();
    const std::vector<SerialPortEntry> entries = ListSerialPorts();
    const QSignalBlocker quiet(this);
    clear();
    const QColor absent = palette().color(QPalette::Disabled, QPalette::Text);
    // The entries are made whole and handed to the list at once: one insertion for the
    // box to take in, instead of up to five changes for each of the 255 entries.
    QList<QStandardItem *> rows;
    rows.reserve(qsizetype(entries.size()));
    for (const SerialPortEntry &entry : entries) {
        const QString text = QString::fromStdU16String(SerialPortEntryText(entry));
        auto *row = new QStandardItem(text);
        row->setData(QString::fromStdU16String(entry.name), kNameRole);
        row->setData(entry.present, kPresentRole);
        row->setData(text, Qt::ToolTipRole);
        // An absent device stays selectable; it is only shown paler.
        if (!entry.present) {
            row->setData(absent, Qt::ForegroundRole);
        }
        rows.append(row);
    }
    static_cast<QStandardItemModel *>(model())->invisibleRootItem()->appendRows(rows);
    // The entries are wider than the box; the list that drops down shows them whole.
    if (dropped_) {
        view()->setMinimumWidth(view()->sizeHintForColumn(0));
    }
    // Nothing chosen stays so: a name the list does not hold (a device path) is kept.
    setCurrentIndex(chosen.isEmpty() ? -1 : IndexOf(chosen));
    setToolTip(currentText());
    const std::vector<std::string> devices = DevicesOutsideDev(entries);
    if (!watcher_ || watcher_->files() != devices) {
        watch(devices);
    }
}

QString SerialPortList::currentName() const {
    return currentIndex() >= 0 ? currentData(kNameRole).toString() : QString();
}

void SerialPortList::selectName(const QString &name) {
    const QSignalBlocker quiet(this);
    setCurrentIndex(IndexOf(name));
    setToolTip(currentText());
}

int SerialPortList::IndexOf(const QString &name) const {
    for (int index = 0; index < count(); ++index) {
        if (itemData(index, kNameRole).toString().compare(name, Qt::CaseInsensitive) == 0) {
            return index;
        }
    }
    for (int index = 0; index < count(); ++index) {
        if (itemData(index, kNameRole).toString().startsWith(name, Qt::CaseInsensitive)) {
            return index;
        }
    }
    return -1;
}

void SerialPortList::showPopup() {
    // Until the list first drops down nobody sees its width, and measuring 255 entries
    // is a good part of the window's start.
    dropped_ = true;
    refresh();
    QComboBox::showPopup();
}

void SerialPortList::watch(const std::vector<std::string> &devices) {
    delete notifier_;
    watcher_ = std::make_unique<SerialPortWatcher>(devices);
    if (watcher_->fd() < 0) {
        return;
    }
    notifier_ = new QSocketNotifier(watcher_->fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SerialPortList::onDeviceNotice);
}

void SerialPortList::onDeviceNotice() {
    if (watcher_ && watcher_->readChanges()) {
        refresh();
    }
}
