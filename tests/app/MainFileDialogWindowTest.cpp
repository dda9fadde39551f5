// The main window's document commands through the real file dialog, driven as a user
// drives it: a name typed without an extension, and the "All Files(*.*)" filter.
#include "tests/app/MainWindowFixture.h"

#include "controls/FileDialog.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names the dialog's list shows now.
QStringList ListedNames(QFileDialog *dialog) {
    QStringList names;
    auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
    if (list == nullptr || list->model() == nullptr) {
        return names;
    }
    const QAbstractItemModel *model = list->model();
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, list->rootIndex());
        if (model->flags(index).testFlag(Qt::ItemIsEnabled)) {
            names << model->data(index).toString();
        }
    }
    names.sort();
    return names;
}

class RealFileDialogTest : public MainWindowTest {
  protected:
    RealFileDialogTest() { FileDialog::setTestMode(false); }
    ~RealFileDialogTest() override { FileDialog::setTestMode(true); }

    static QFileDialog *ShownFileDialog() {
        return qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    }
    static QMessageBox *ShownMessageBox() {
        return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    }
    // Clicks after the timer's slot has returned, so that a window the click opens runs
    // its own loop outside the slot.
    static void ClickLater(QAbstractButton *button) {
        QTimer::singleShot(0, button, &QAbstractButton::click);
    }
};

// The extension is added before the dialog looks for the file, so an existing
// "notes.txt" is not replaced without asking; No keeps it, Yes replaces it.
TEST_F(RealFileDialogTest, NameWithoutExtensionAsksBeforeReplacingTheTextFile) {
    const std::string notes = link_.folder().file("notes.txt");
    WriteFile(notes, "old");
    Open();
    SetContent(QStringLiteral("new"));

    QStringList questions;
    std::string beforeYes;
    QTimer dialogDriver;
    QObject::connect(&dialogDriver, &QTimer::timeout, [&] {
        QFileDialog *dialog = ShownFileDialog();
        if (dialog == nullptr) {
            return;
        }
        dialog->setDirectory(QString::fromStdString(link_.folder().path()));
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText("notes");
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        ClickLater(buttons->button(QDialogButtonBox::Save));
    });
    QTimer boxDriver;
    QObject::connect(&boxDriver, &QTimer::timeout, [&] {
        QMessageBox *box = ShownMessageBox();
        if (box == nullptr) {
            return;
        }
        questions << box->text();
        if (questions.size() == 1) {
            ClickLater(box->button(QMessageBox::No));
        } else {
            beforeYes = ReadFile(notes);
            ClickLater(box->button(QMessageBox::Yes));
        }
    });
    dialogDriver.start(50);
    boxDriver.start(50);
    Trigger(32796);
    dialogDriver.stop();
    boxDriver.stop();

    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("notes.txt"))) << questions[0].toStdString();
    EXPECT_EQ(beforeYes, "old");
    EXPECT_EQ(ReadFile(notes), "new");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(link_.folder().file("notes"))));
}

// "All Files(*.*)" lists a file whose name has no dot; "Text Files(*.txt)" does not.
// Both filters keep their texts.
TEST_F(RealFileDialogTest, AllFilesFilterShowsAFileWithoutADot) {
    const std::string documents = link_.folder().file("documents");
    std::filesystem::create_directory(documents);
    WriteFile(documents + "/README", "read me");
    WriteFile(documents + "/a.txt", "text");
    Open();

    QStringList filterTexts;
    QStringList textFiles;
    QStringList allFiles;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QFileDialog *dialog = ShownFileDialog();
        if (dialog == nullptr) {
            return;
        }
        auto *filters = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        if (filterTexts.isEmpty()) {
            for (int i = 0; i < filters->count(); ++i) {
                filterTexts << filters->itemText(i);
            }
            dialog->setDirectory(QString::fromStdString(documents));
            return;
        }
        // The list fills from its own thread; each filter is read once it shows a.txt.
        const QStringList listed = ListedNames(dialog);
        if (!listed.contains(QStringLiteral("a.txt"))) {
            return;
        }
        if (textFiles.isEmpty()) {
            textFiles = listed;
            dialog->selectNameFilter(dialog->nameFilters().value(1));
            return;
        }
        allFiles = listed;
        dialog->reject();
    });
    driver.start(50);
    Trigger(32801);
    driver.stop();

    EXPECT_EQ(filterTexts,
              (QStringList{QStringLiteral("Text Files(*.txt)"), QStringLiteral("All Files(*.*)")}));
    EXPECT_EQ(textFiles, QStringList{QStringLiteral("a.txt")});
    EXPECT_EQ(allFiles, (QStringList{QStringLiteral("README"), QStringLiteral("a.txt")}));
}

TEST(DialogNameFiltersTest, PatternsFollowTheTextWithStarDotStarAsEveryName) {
    EXPECT_EQ(DialogNameFilters(QStringLiteral("Text Files(*.txt);;All Files(*.*)")),
              (QStringList{QStringLiteral("Text Files(*.txt) (*.txt)"),
                           QStringLiteral("All Files(*.*) (*)")}));
    EXPECT_EQ(DialogNameFilters(QStringLiteral("Pictures(*.bmp *.png)")),
              QStringList{QStringLiteral("Pictures(*.bmp *.png) (*.bmp *.png)")});
    EXPECT_EQ(DialogNameFilters(QStringLiteral("Everything")), QStringList{"Everything"});
}

}  // namespace
