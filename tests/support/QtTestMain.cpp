#include "controls/FileDialog.h"
#include "controls/MessageBox.h"

#include <QApplication>

#include <gtest/gtest.h>

// Window tests never block on a box or a dialog: both seams run in test mode.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    MessageBox::setTestMode(true);
    FileDialog::setTestMode(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
