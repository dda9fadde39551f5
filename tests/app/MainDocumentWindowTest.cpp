// The File menu's text document commands and a file dropped on the content box.
#include "tests/app/MainWindowFixture.h"

#include "controls/FileDialog.h"
#include "controls/MessageBox.h"
#include "link/ProgramState.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>

#include <fstream>
#include <sstream>

namespace {
// Files are written and read back in the fixture's temporary folder. The file dialog is answered
// in advance by setNextFileName, so a name has to be set before the command that asks for it is
// triggered.
class DocumentTest : public MainWindowTest {
  protected:
    std::string WriteFile(const std::string &name, const std::string &bytes) {
        std::string path = link_.folder().file(name);
        // Binary mode keeps line ends and single bytes as given. The temporary stream closes at
        // the end of the statement, so the file is complete before the window opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string ReadFile(const std::string &path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
    // Plays a drag as Qt delivers it, first the enter event and then the drop, both to the
    // viewport, where a scroll area receives them. sendEvent returns only after handling, so the
    // mime data may live on the stack. A failed ASSERT leaves only this helper, not the calling
    // test.
    void Drop(const std::string &path) {
        auto *box = Find<QPlainTextEdit>(1019);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &drop);
    }
};

TEST_F(DocumentTest, OpenDecodesTheAnsiCodePageUpToTheFirstZeroAndNamesTheMenuItems) {
    // The explicit length keeps the zero byte inside the string: 4 bytes for the first word, 2 for
    // the line end, 5 for the second word, the zero and 3 more. The content expected below stops
    // before the zero, with E9 and EF decoded to é and ï.
    const std::string path = WriteFile("note.txt", std::string("caf\xE9\r\nna\xEFve\0tail", 15));
    Open();
    FileDialog::setNextFileName(QString::fromStdString(path));
    Trigger(32801);
    const auto requests = FileDialog::takeRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].caption, "打开文件");
    EXPECT_EQ(requests[0].filter, "Text Files(*.txt);;All Files(*.*)");
    EXPECT_EQ(Content(), "café\r\nnaïve");
    EXPECT_EQ(window().documentPath().toStdString(), path);
    EXPECT_EQ(Action(32795)->text().toStdString(), "保存 (" + path + ")");
    EXPECT_EQ(Action(32804)->text().toStdString(), "关闭 (" + path + ")");
    EXPECT_EQ(LastFilePath(), QString::fromStdString(path).toStdU16String());
}

TEST_F(DocumentTest, CancelledOpenKeepsTheContentAndStillRenamesTheItems) {
    Open();
    SetContent("kept");
    // No file name was set, so the dialog counts as cancelled. The items are renamed all the same,
    // with an empty path between the brackets.
    Trigger(32801);
    EXPECT_EQ(Content(), "kept");
    EXPECT_EQ(Action(32795)->text(), "保存 ()");
    EXPECT_EQ(Action(32804)->text(), "关闭 ()");
}

TEST_F(DocumentTest, SaveWritesTheOpenDocumentInTheAnsiCodePageWithoutAZero) {
    const std::string path = WriteFile("note.txt", "old");
    Open();
    FileDialog::setNextFileName(QString::fromStdString(path));
    Trigger(32801);
    SetContent("Olá\r\nfim");
    Trigger(32795);
    EXPECT_TRUE(FileDialog::takeRequests().size() == 1);  // only the opening asked
    // á must come out as the single byte E1. The comparison includes the length, so a zero written
    // after the text would fail it.
    EXPECT_EQ(ReadFile(path), "Ol\xE1\r\nfim");
}

TEST_F(DocumentTest, SaveWithoutADocumentAsksAndAddsTheTxtExtension) {
    Open();
    SetContent("ABC");
    // The name has no extension; the text is expected in fresh.txt.
    FileDialog::setNextFileName(QString::fromStdString(link_.folder().file("fresh")));
    Trigger(32795);
    const auto requests = FileDialog::takeRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].caption, "保存");
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(ReadFile(link_.folder().file("fresh.txt")), "ABC");
    // Saving under a new name does not make that file the open document.
    EXPECT_TRUE(window().documentPath().isEmpty());
}

TEST_F(DocumentTest, SaveAsWritesTheChosenFileAndKeepsTheDocument) {
    const std::string path = WriteFile("note.txt", "first");
    Open();
    FileDialog::setNextFileName(QString::fromStdString(path));
    Trigger(32801);
    SetContent("second");
    FileDialog::setNextFileName(QString::fromStdString(link_.folder().file("copy.txt")));
    Trigger(32796);
    // The opening has made a request too, so the one for saving is the last.
    EXPECT_EQ(FileDialog::takeRequests().back().caption, "另存为");
    EXPECT_EQ(ReadFile(link_.folder().file("copy.txt")), "second");
    EXPECT_EQ(ReadFile(path), "first");
    EXPECT_EQ(window().documentPath().toStdString(), path);
}

TEST_F(DocumentTest, SaveToAPlaceThatCannotBeWrittenSaysSo) {
    Open();
    // The folders no/such are not created, so the file cannot be opened for writing, and the
    // command has to report that in exactly one message box.
    FileDialog::setNextFileName(QString::fromStdString(link_.folder().file("no/such/folder.txt")));
    Trigger(32795);
    const QStringList shown = MessageBox::takeShownTexts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("The file could not be written: "));
}

TEST_F(DocumentTest, CloseForgetsTheDocumentAndRestoresTheItems) {
    const std::string path = WriteFile("note.txt", "text");
    Open();
    FileDialog::setNextFileName(QString::fromStdString(path));
    Trigger(32801);
    Trigger(32804);
    EXPECT_TRUE(window().documentPath().isEmpty());
    EXPECT_EQ(Content(), "");
    // The plain captions return in place of the ones with the path; Qt shows what follows the tab
    // as the shortcut.
    EXPECT_EQ(Action(32795)->text(), "保存(&S)\tCtrl+S");
    EXPECT_EQ(Action(32804)->text(), "关闭");
}

TEST_F(DocumentTest, CloseWithoutADocumentDoesNothing) {
    Open();
    SetContent("not a document");
    // Read before the command, so the test holds whatever caption the window starts with.
    const QString saveText = Action(32795)->text();
    Trigger(32804);
    EXPECT_EQ(Content(), "not a document");
    EXPECT_EQ(Action(32795)->text(), saveText);
}

TEST_F(DocumentTest, NewEmptiesTheBoxAndKeepsTheDocument) {
    const std::string path = WriteFile("note.txt", "text");
    Open();
    FileDialog::setNextFileName(QString::fromStdString(path));
    Trigger(32801);
    Trigger(32794);
    EXPECT_EQ(Content(), "");
    // Unlike Close, New clears only the text; the path stays on note.txt.
    EXPECT_EQ(window().documentPath().toStdString(), path);
}

TEST_F(DocumentTest, SelectAllSelectsTheWholeContent) {
    Open();
    SetContent("one\r\ntwo");
    Trigger(32849);
    // Qt's selectedText() gives U+2029 for a line break, so the \r\n set above is expected back as
    // that one character.
    EXPECT_EQ(Find<QPlainTextEdit>(1019)->textCursor().selectedText(), QString("one\u2029two"));
}

TEST_F(DocumentTest, DroppedFileBecomesTheDocumentThatSaveWrites) {
    const std::string path = WriteFile("dropped.txt", "dropped \xE0 text");
    Open();
    Drop(path);
    EXPECT_EQ(Content(), "dropped à text");
    EXPECT_EQ(window().documentPath().toStdString(), path);
    SetContent("changed");
    Trigger(32795);
    // No request at all: the drop has set the document path, so Save writes there without asking
    // for a name.
    EXPECT_TRUE(FileDialog::takeRequests().isEmpty());
    EXPECT_EQ(ReadFile(path), "changed");
}
}  // namespace
