#include "controls/FileDialog.h"
#include "controls/MessageBox.h"
#include "tests/support/BuildFiles.h"

#include <QApplication>

#include <gtest/gtest.h>

// Window tests never block on a box or a dialog: both seams run in test mode. The
// program's files are those of this build.
// Listing the tests happens outside CTest's environment, so the offscreen platform is
// the default here too.
int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    MessageBox::setTestMode(true);
    FileDialog::setTestMode(true);
    SetProgramFolder(kBuildProgramFolder);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
