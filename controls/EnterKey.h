#pragma once

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

// The Enter key of the configuration windows runs the window's accept action (which each
// window defines) instead of clicking whichever button happens to have the focus; a
// setting is only ever sent by a deliberate click.
class EnterRunsAccept : public QObject {
  public:
    explicit EnterRunsAccept(QDialog *dialog) : QObject(dialog), dialog_(dialog) {
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
        dialog->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == dialog_ && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                dialog_->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QDialog *dialog_;
};
