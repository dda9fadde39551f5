#include "app/SerialPortList.h"

#include "link/PortNames.h"
#include "platform/SerialPortWatcher.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QPalette>
#include <QSocketNotifier>

#include <vector>

// The entries as the list shows them, each answered from its row when asked for: filling
// the list makes 255 rows of two texts, not 255 items of four values each.
class SerialPortModel : public QAbstractListModel {
  public:
    struct Row {
        QString text;  // also the entry's tool tip
        QString name;
        bool present;
    };

    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<Row> rows, const QColor &absent) {
        beginResetModel();
        rows_ = std::move(rows);
        absent_ = absent;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }

    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid() || index.row() >= int(rows_.size())) {
            return {};
        }
        const Row &row = rows_[size_t(index.row())];
        switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
            case Qt::ToolTipRole:
                return row.text;
            case SerialPortList::kNameRole:
                return row.name;
            case SerialPortList::kPresentRole:
                return row.present;
            case Qt::ForegroundRole:
                // An absent device stays selectable; it is only shown paler.
                return row.present ? QVariant() : QVariant(absent_);
            default:
                return {};
        }
    }

  private:
    std::vector<Row> rows_;
    QColor absent_;
};

SerialPortList::SerialPortList(QWidget *parent)
    : QComboBox(parent), entries_(new SerialPortModel(this)) {
    setModel(entries_);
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
    std::vector<SerialPortModel::Row> rows;
    rows.reserve(entries.size());
    for (const SerialPortEntry &entry : entries) {
        rows.push_back({QString::fromStdU16String(SerialPortEntryText(entry)),
                        QString::fromStdU16String(entry.name), entry.present});
    }
    entries_->setRows(std::move(rows), palette().color(QPalette::Disabled, QPalette::Text));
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
