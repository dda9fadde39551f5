#pragma once

#include "link/Link.h"
#include "tests/support/LoopbackPrinter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A dark desktop theme, as the common dark palettes of Linux desktops set it.
inline QPalette DarkDesktopPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(220, 220, 220));
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    dark.setColor(QPalette::Text, QColor(220, 220, 220));
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    dark.setColor(QPalette::Button, QColor(60, 60, 60));
    dark.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::ToolTipBase, QColor(53, 53, 53));
    dark.setColor(QPalette::ToolTipText, QColor(220, 220, 220));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        dark.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    }
    return dark;
}

// What the window test fixtures share: controls found by their numeric id, clicks, a
// look at the modal window a click opens, and a loopback printer of the test's own that
// the network link is aimed at.
class WindowTestHelpers {
  protected:
    template <typename Control = QWidget>
    static Control *Find(QWidget *window, int id) {
        auto *control = window->findChild<Control *>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    static void Click(QWidget *window, int id) {
        if (auto *button = Find<QAbstractButton>(window, id)) {
            button->click();
        }
    }
    static QString Shown(QWidget *window, int id) {
        auto *edit = Find<QLineEdit>(window, id);
        return edit ? edit->text() : QString();
    }

    // Runs a click that opens a modal window; inspect sees the window while it runs and
    // it is closed afterwards. Returns whether a modal window came up at all.
    static bool ClickOpening(QWidget *window, int id, std::function<void(QWidget *)> inspect) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window) {
                opened = true;
                inspect(modal);
                modal->close();
            }
        });
        Click(window, id);
        QApplication::processEvents();
        return opened;
    }

    // The controls of the window that show and carry something to read or type: buttons,
    // check boxes, radios, labels with text, edits and lists.
    static std::vector<QWidget *> ShownControls(QWidget *window) {
        std::vector<QWidget *> controls;
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(window)) {
                continue;
            }
            auto *label = qobject_cast<QLabel *>(widget);
            if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget) ||
                qobject_cast<QComboBox *>(widget) || (label && !label->text().isEmpty())) {
                if (widget->parentWidget() == nullptr ||
                    !qobject_cast<QComboBox *>(widget->parentWidget())) {
                    controls.push_back(widget);
                }
            }
        }
        return controls;
    }

    // Every shown button, check box, radio and label has at least the room its text asks
    // for: nothing is cut.
    static void ExpectEveryTextFits(QWidget *window) {
        for (QWidget *control : ShownControls(window)) {
            if (qobject_cast<QLineEdit *>(control) || qobject_cast<QComboBox *>(control)) {
                continue;
            }
            auto *label = qobject_cast<QLabel *>(control);
            const QSize wanted = control->sizeHint();
            if (!(label && label->wordWrap())) {
                EXPECT_GE(control->width(), wanted.width()) << control->objectName().toStdString();
            }
            EXPECT_GE(control->height(), wanted.height()) << control->objectName().toStdString();
        }
    }

    // No two shown controls cover each other.
    static void ExpectNoControlsOverlap(QWidget *window) {
        const std::vector<QWidget *> controls = ShownControls(window);
        for (size_t i = 0; i < controls.size(); ++i) {
            const QRect a(controls[i]->mapTo(window, QPoint(0, 0)), controls[i]->size());
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const QRect b(controls[j]->mapTo(window, QPoint(0, 0)), controls[j]->size());
                EXPECT_FALSE(a.intersects(b)) << controls[i]->objectName().toStdString() << " and "
                                              << controls[j]->objectName().toStdString();
            }
        }
    }

    static std::unique_ptr<LoopbackPrinter> StartLoopbackPrinter(const std::string &address,
                                                                 LoopbackPrinter::Mode mode) {
        auto printer = std::make_unique<LoopbackPrinter>(address, 9100, mode);
        ChangeLinkSettings([&](LinkState &link) {
            link.portKind = PortKind::NET;
            link.panelPrinterIp = printer->ip();
            link.printerIp = printer->ip();
            link.printerPort = printer->port();
        });
        return printer;
    }

    static void CloseLinkConnection() { ClosePort(PortKind::NET); }

    // The bytes of each connection, once the printer holds so many and every one has
    // ended, the program's side closed first; each send of the program arrives on its own
    // connection.
    static std::vector<std::string> ReceivedConnections(LoopbackPrinter &printer,
                                                        size_t connections) {
        CloseLinkConnection();
        EXPECT_TRUE(printer.waitForConnections(connections));
        EXPECT_TRUE(printer.waitForAllEnded());
        std::vector<std::string> received;
        for (size_t i = 0; i < printer.connectionCount(); ++i) {
            received.push_back(printer.connection(i));
        }
        return received;
    }
};
