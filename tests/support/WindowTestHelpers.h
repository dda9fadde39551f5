#pragma once

#include "link/Link.h"
#include "tests/support/LoopbackPrinter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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
