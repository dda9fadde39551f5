/*
 * Drops files on a CDropEdit by sending it Qt drag and drop events, then checks the text it holds
 * and the path it reports through documentDropped. The fixture fills the box with "before", so a
 * drop that must change nothing is seen as that same text and no report. Other tests set the text
 * directly to check line ends: CrLfText returns untouched text as it was set, but gives CR LF for
 * every break once the text has been edited.
 */
#include "controls/CDropEdit.h"

#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// Texts in failure messages; found by argument lookup only beside QString, in the global
// namespace.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << text.toStdString();
}

namespace {

// The member order matters: the spy connects to the box while it is being constructed, so box_ has
// to be declared before dropped_.
class CDropEditTest : public ::testing::Test {
  protected:
    CDropEditTest() : dropped_(&box_, &CDropEdit::documentDropped) {
        box_.SetCrLfText(QStringLiteral("before"));
    }
    std::string Write(const std::string &name, const std::string &bytes) {
        std::string path = folder_.file(name);
        // The unnamed stream closes at the end of this statement, so the bytes are on disk before
        // a test drops the file. Binary mode keeps line ends as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Sends the enter event before the drop, as a real drag does, and to the viewport, which is
    // where a scroll area receives drags. Both events only point to the local data, which works
    // because sendEvent returns after the event has been handled.
    void Drop(const std::vector<std::string> &paths) {
        QList<QUrl> urls;
        for (const std::string &path : paths) {
            urls << QUrl::fromLocalFile(QString::fromStdString(path));
        }
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box_.viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box_.viewport(), &drop);
    }
    // The path the box reported, or empty when it reported nothing.
    QString Reported() {
        // Takes the report out of the spy, so a second call shows the next report, if there is
        // one.
        return dropped_.isEmpty() ? QString() : dropped_.takeFirst().at(0).toString();
    }

    TempFolder folder_;
    CDropEdit box_;
    QSignalSpy dropped_;
};

TEST_F(CDropEditTest, DroppedFileReplacesTheContentDecodedAsAnsi) {
    const std::string path = Write("a.txt", "Ol\xE1\r\nmundo");
    Drop({path});
    // The lone byte E1 has to become á. Read as UTF-8 it would be an incomplete sequence.
    EXPECT_EQ(box_.CrLfText(), "Olá\r\nmundo");
    EXPECT_EQ(Reported().toStdString(), path);
}

TEST_F(CDropEditTest, OnlyTheFirstOfSeveralFilesIsLoaded) {
    const std::string first = Write("first.txt", "one");
    const std::string second = Write("second.txt", "two");
    Drop({first, second});
    EXPECT_EQ(box_.CrLfText(), "one");
    EXPECT_EQ(Reported().toStdString(), first);
    // Reported has already removed the first report, so anything left would come from the second
    // file.
    EXPECT_TRUE(dropped_.isEmpty());
}

TEST_F(CDropEditTest, SymbolicLinkIsFollowedToItsTarget) {
    const std::string target = Write("target.txt", "target text");
    const std::string link = folder_.file("shortcut.txt");
    std::filesystem::create_symlink(target, link);
    Drop({link});
    EXPECT_EQ(box_.CrLfText(), "target text");
    // The path reported is that of the target, not of the link that was dropped.
    EXPECT_EQ(Reported().toStdString(), target);
}

TEST_F(CDropEditTest, DesktopLinkEntryIsFollowedToItsFile) {
    const std::string target = Write("target.txt", "linked text");
    const std::string entry =
        Write("note.desktop", "[Desktop Entry]\nName=Note\nType=Link\nURL=file://" + target + "\n");
    Drop({entry});
    EXPECT_EQ(box_.CrLfText(), "linked text");
    EXPECT_EQ(Reported().toStdString(), target);
}

TEST_F(CDropEditTest, DesktopEntryThatIsNotALinkIsLoadedAsItStands) {
    const std::string entry = Write("app.desktop", "[Desktop Entry]\nType=Application\n");
    Drop({entry});
    EXPECT_EQ(box_.CrLfText(), "[Desktop Entry]\nType=Application\n");
    EXPECT_EQ(Reported().toStdString(), entry);
}

TEST_F(CDropEditTest, FolderChangesNothing) {
    std::filesystem::create_directory(folder_.file("folder"));
    Drop({folder_.file("folder")});
    EXPECT_EQ(box_.CrLfText(), "before");
    EXPECT_TRUE(Reported().isEmpty());
}

TEST_F(CDropEditTest, SymbolicLinkToAFolderChangesNothing) {
    std::filesystem::create_directory(folder_.file("folder"));
    std::filesystem::create_directory_symlink(folder_.file("folder"), folder_.file("link"));
    Drop({folder_.file("link")});
    EXPECT_EQ(box_.CrLfText(), "before");
    EXPECT_TRUE(Reported().isEmpty());
}

TEST_F(CDropEditTest, MissingFileChangesNothing) {
    // A symbolic link can be created without its target, which gives a path that exists as a link
    // but opens no file.
    std::filesystem::create_symlink(folder_.file("gone.txt"), folder_.file("dangling.txt"));
    Drop({folder_.file("dangling.txt")});
    EXPECT_EQ(box_.CrLfText(), "before");
    EXPECT_TRUE(Reported().isEmpty());
}

TEST_F(CDropEditTest, FileWithAZeroByteShowsOnlyTheTextBeforeIt) {
    // The length is given because a string built from the bare literal would end at the zero: 5 +
    // 1 + 6 = 12 bytes.
    const std::string path = Write("zero.txt", std::string("shown\0hidden", 12));
    Drop({path});
    EXPECT_EQ(box_.CrLfText(), "shown");
    EXPECT_EQ(Reported().toStdString(), path);
}

TEST_F(CDropEditTest, EmptyFileEmptiesTheBoxAndIsReported) {
    const std::string path = Write("empty.txt", "");
    Drop({path});
    EXPECT_EQ(box_.CrLfText(), "");
    // An empty file counts as loaded, unlike a folder or a missing file, so the path must still be
    // reported.
    EXPECT_EQ(Reported().toStdString(), path);
}

// Text put into the box comes back byte for byte while nobody has typed in it, whatever
// its line ends: a file with bare LF or CR ends is printed and saved as it was read.
struct LineEndCase {
    const char *name;
    const char *text;
};
// Without this, a failing case would be printed as the raw bytes of the struct.
void PrintTo(const LineEndCase &c, std::ostream *os) {
    *os << c.name;
}

class LineEndTest : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEndTest, ComesBackAsItWasSet) {
    CDropEdit box;
    box.SetCrLfText(QString::fromLatin1(GetParam().text));
    EXPECT_EQ(box.CrLfText(), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Ends, LineEndTest,
                         ::testing::Values(LineEndCase{"CrLf", "a\r\nb\r\n"},
                                           LineEndCase{"BareLf", "a\nb\n"},
                                           LineEndCase{"BareCr", "a\rb"},
                                           LineEndCase{"Mixed", "a\nb\r\nc\rd"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CDropEditTest, DroppedFileWithBareLfEndsComesBackUnchanged) {
    const std::string path = Write("unix.txt", "one\ntwo\n");
    Drop({path});
    // The editor's own text has LF for each break whatever was loaded, so only CrLfText can show
    // that the original ends were kept.
    EXPECT_EQ(box_.toPlainText(), "one\ntwo\n");
    EXPECT_EQ(box_.CrLfText(), "one\ntwo\n");
}

TEST_F(CDropEditTest, TypedTextHasItsLineBreaksAsCrLf) {
    box_.SetCrLfText(QStringLiteral("a\nb"));
    // Setting the text leaves the cursor elsewhere than the end, where the new line has to go.
    box_.moveCursor(QTextCursor::End);
    box_.insertPlainText(QStringLiteral("\nc"));
    // The edit changes the whole answer: the break that was set as a bare LF comes back as CR LF
    // too, not just the inserted one.
    EXPECT_EQ(box_.CrLfText(), "a\r\nb\r\nc");
}

TEST_F(CDropEditTest, LineBreaksComeBackAsCrLf) {
    box_.SetCrLfText(QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(box_.toPlainText(), "a\nb\n");
    EXPECT_EQ(box_.CrLfText(), "a\r\nb\r\n");
}
}  // namespace

namespace {
// Paths are taken whole: a long one is not cut to a shorter, different path.
TEST_F(CDropEditTest, PathLongerThan255BytesIsLoaded) {
    std::string folder = folder_.path();
    // Each pass adds 41 bytes and creates one level, since create_directory does not make missing
    // parents. The total passes 255 while each single name stays at 40 bytes, within the usual
    // limit for a file name.
    while (folder.size() < 300) {
        folder += "/" + std::string(40, 'd');
        std::filesystem::create_directory(folder);
    }
    const std::string path = folder + "/long.txt";
    std::ofstream(path, std::ios::binary) << "far away";
    Drop({path});
    EXPECT_EQ(box_.CrLfText(), "far away");
    EXPECT_EQ(Reported().toStdString(), path);
}

TEST_F(CDropEditTest, NameOutsideTheAnsiCodePageIsLoaded) {
    const std::string path = Write("票据.txt", "receipt");
    Drop({path});
    EXPECT_EQ(box_.CrLfText(), "receipt");
}
}  // namespace
