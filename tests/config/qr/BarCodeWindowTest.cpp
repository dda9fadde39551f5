/*
 * Tests the QR window through its own controls, from the typed text to the printed bytes and the
 * preview bitmap. The fixture gives each test a settings folder, and open() builds the window and
 * finds its controls by id. Printing tests compare what a loopback printer received. Preview tests
 * decode TempQr.bmp made by the real encoder, or load a spy encoder that records its calls in the
 * settings folder. Shown messages pile up in a shared record, so tests empty it before the action
 * they want to check.
 */
#include "config/qr/CBarCodeDialog.h"

#include "config/qr/core/QrEncoderLibrary.h"
#include "controls/MessageBox.h"
#include "link/Conversions.h"
#include "link/Link.h"
#include "link/Settings.h"
#include "link/StatusText.h"
#include "tests/config/qr/QrTestSupport.h"
#include "tests/imaging/BadPictureFiles.h"
#include "tests/support/LoopbackPrinter.h"
#include "tests/support/TempFolder.h"

#include <dlfcn.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Binary mode keeps CR LF and zero bytes as they are. A file that cannot be opened gives an empty
// string, so the comparison fails instead of throwing.
std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One call the spy encoder saw: the path handed to SetQrConFile, the two keys it read
// from that file, the text and the option.
struct SpyCall {
    std::string path, eccLevel, scale, text, option;
};

// The settings folder, the link and any spy keys have to be set before open(), because the window
// already runs a preview while it opens. The control pointers belong to the dialog that open()
// returns and are valid only as long as it lives.
class BarCodeWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        useSettingsFolder(folder_.path());
        IsChinese = false;
        MessageBox::takeShownTexts();
    }
    // The open ports and the language flag are shared by the whole program and would carry over
    // into the next test.
    void TearDown() override {
        CloseAllPorts();
        IsChinese = false;
    }

    // The folder is remembered here as well, because bitmapPath() and spyCalls() look for their
    // files in the same place.
    void useSettingsFolder(const std::string &folder) {
        settingsFolder_ = folder;
        SetSettingsFolder(folder);
    }
    void usePrinter(const LoopbackPrinter &printer) {
        ChangeLinkSettings([&](LinkState &link) {
            link.portKind = PortKind::NET;
            link.panelPrinterIp = printer.ip();
            link.printerIp = printer.ip();
            link.printerPort = printer.port();
        });
    }

    // The library defaults to the real encoder; tests pass the spy, an incomplete library or a
    // path where nothing exists. The controls are checked with EXPECT because ASSERT can only be
    // used in a function that returns void.
    std::unique_ptr<CBarCodeDialog> open(const std::string &library = kEncoderLibraryName) {
        auto dialog = std::make_unique<CBarCodeDialog>(nullptr, library);
        edit_ = dialog->findChild<QPlainTextEdit *>("1020");
        eccLevel_ = dialog->findChild<QComboBox *>("1007");
        scale_ = dialog->findChild<QComboBox *>("1008");
        cut_ = dialog->findChild<QCheckBox *>("1024");
        holder_ = dialog->findChild<QLabel *>("1176");
        generate_ = dialog->findChild<QPushButton *>("1017");
        clear_ = dialog->findChild<QPushButton *>("1016");
        print_ = dialog->findChild<QPushButton *>("1015");
        back_ = dialog->findChild<QPushButton *>("1014");
        EXPECT_TRUE(edit_ && eccLevel_ && scale_ && cut_ && holder_ && generate_ && clear_ &&
                    print_ && back_);
        return dialog;
    }

    std::string bitmapPath() const { return settingsFolder_ + "/TempQr.bmp"; }
    // Reads one call per line, with the five fields split at '|'. A text with a line break spreads
    // over two lines and cannot be read back this way, so the test for Enter searches the raw file
    // instead.
    std::vector<SpyCall> spyCalls() const {
        std::vector<SpyCall> calls;
        std::ifstream in(settingsFolder_ + "/spy-calls.txt");
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> fields;
            std::istringstream parts(line);
            for (std::string field; std::getline(parts, field, '|');) {
                fields.push_back(field);
            }
            // getline yields no field after a trailing '|', so a line that ends in an empty option
            // gives four fields. Filling up to five keeps the indexes below within range.
            fields.resize(5);
            calls.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
        }
        return calls;
    }

    TempFolder folder_;
    // Differs from folder_.path() in the tests that move the settings into a subfolder.
    std::string settingsFolder_;
    QPlainTextEdit *edit_ = nullptr;
    QComboBox *eccLevel_ = nullptr;
    QComboBox *scale_ = nullptr;
    QCheckBox *cut_ = nullptr;
    QLabel *holder_ = nullptr;
    QPushButton *generate_ = nullptr;
    QPushButton *clear_ = nullptr;
    QPushButton *print_ = nullptr;
    QPushButton *back_ = nullptr;
};

// ---- Printing -----------------------------------------------------------------------

struct PrintCase {
    const char *name;
    const char *address;
    QString text;
    int eccLevelIndex;
    int scaleIndex;
    bool cut;
    // In order: printer reset and module size, error correction level, the text with its length,
    // and the print command with paper feed and optional cut.
    std::array<const char *, 4> blocks;
};

class BarCodePrintTest : public BarCodeWindowTest,
                         public ::testing::WithParamInterface<PrintCase> {};

// The window opens a new connection for each block, so the connection index is also the block
// index. Waiting for the sum of the block sizes first makes sure that the last block is in before
// the contents are compared.
TEST_P(BarCodePrintTest, SendsTheFourBlocksOneByOne) {
    const PrintCase &c = GetParam();
    LoopbackPrinter printer(c.address);
    usePrinter(printer);
    auto dialog = open();
    edit_->setPlainText(c.text);
    eccLevel_->setCurrentIndex(c.eccLevelIndex);
    scale_->setCurrentIndex(c.scaleIndex);
    cut_->setChecked(c.cut);
    MessageBox::takeShownTexts();

    print_->click();

    size_t total = 0;
    for (const char *block : c.blocks) {
        total += HexBytes(block).size();
    }
    ASSERT_TRUE(printer.waitForBytes(total));
    ASSERT_EQ(printer.connectionCount(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const std::string bytes = printer.connection(i);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), HexBytes(c.blocks[i]))
            << "block " << i;
    }
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
}

// Scale index 15 goes out as 10 hex, which is 16. The level byte is 48 for 7%, 49 for 15% and 51
// for 30%. The length counts the converted bytes and the closing zero, low byte first: "ç\nA"
// becomes E7 0D 0A 41 00, five bytes, so 05 00. With the cut ticked the feed is FA instead of C8
// and 1D 56 01 follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, BarCodePrintTest,
    ::testing::Values(
        PrintCase{"AB_30_16_NoCut",
                  "127.50.1.1",
                  "AB",
                  3,
                  15,
                  false,
                  {"1B 40 0A 1D 28 6B 30 67 10", "1D 28 6B 30 69 51",
                   "1D 28 6B 30 80 03 00 41 42 00", "1D 28 6B 30 81 1B 4A C8"}},
        PrintCase{"AB_7_1_Cut",
                  "127.50.1.2",
                  "AB",
                  0,
                  0,
                  true,
                  {"1B 40 0A 1D 28 6B 30 67 01", "1D 28 6B 30 69 48",
                   "1D 28 6B 30 80 03 00 41 42 00", "1D 28 6B 30 81 1B 4A FA 1D 56 01"}},
        // Line breaks go out as CR LF and the text in Windows-1252.
        PrintCase{"LineBreakAndCedilla_15_7",
                  "127.50.1.3",
                  QString::fromUtf8("ç\nA"),
                  1,
                  6,
                  false,
                  {"1B 40 0A 1D 28 6B 30 67 07", "1D 28 6B 30 69 49",
                   "1D 28 6B 30 80 05 00 E7 0D 0A 41 00", "1D 28 6B 30 81 1B 4A C8"}}),
    [](const auto &info) { return info.param.name; });

// 300 bytes and the closing zero make 301, or 0x12D, sent as 2D 01. The data block is then 7 bytes
// of header, 300 of text and 1 zero, 308 in all. A length above 255 shows that the high byte is
// filled in too.
TEST_F(BarCodeWindowTest, Text300BytesGivesLength301) {
    LoopbackPrinter printer("127.50.1.4");
    usePrinter(printer);
    auto dialog = open();
    edit_->setPlainText(QString(300, u'q'));
    print_->click();

    ASSERT_TRUE(printer.waitForBytes(9 + 6 + 308 + 8));
    ASSERT_EQ(printer.connectionCount(), 4u);
    const std::string data = printer.connection(2);
    ASSERT_EQ(data.size(), 308u);
    EXPECT_EQ(static_cast<uint8_t>(data[5]), 0x2D);
    EXPECT_EQ(static_cast<uint8_t>(data[6]), 0x01);
    EXPECT_EQ(data.substr(7, 300), std::string(300, 'q'));
    EXPECT_EQ(data.back(), '\0');
}

struct EmptyCase {
    const char *name;
    const char *address;
    bool chinese;
    QString message;
};

class BarCodeEmptyTextTest : public BarCodeWindowTest,
                             public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(BarCodeEmptyTextTest, ShowsTheMessageAndSendsNothing) {
    LoopbackPrinter printer(GetParam().address);
    usePrinter(printer);
    auto dialog = open();
    edit_->clear();
    // The language changes after the window is open, so the message has to be chosen at the moment
    // of the click.
    IsChinese = GetParam().chinese;
    // Clearing the edit runs a preview of the empty text, and its messages do not belong to the
    // print.
    MessageBox::takeShownTexts();

    print_->click();

    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{GetParam().message});
    // A marker sent afterwards is the first and only thing the printer received.
    const uint8_t marker = 'Z';
    ASSERT_TRUE(SendToPrinter(&marker, 1));
    ASSERT_TRUE(printer.waitForBytes(1));
    EXPECT_EQ(printer.connectionCount(), 1u);
    EXPECT_EQ(printer.bytes(), "Z");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BarCodeEmptyTextTest,
    ::testing::Values(EmptyCase{"English", "127.50.1.5", false, "The input data is empty!"},
                      EmptyCase{"Chinese", "127.50.1.6", true, QString::fromUtf8("输入数据为空!")}),
    [](const auto &info) { return info.param.name; });

// The stored length k = n + 1 has two bytes; a longer text would go out with a wrapped
// length.
TEST_F(BarCodeWindowTest, TextBeyondTheLengthFieldIsRefused) {
    LoopbackPrinter printer("127.50.1.8");
    usePrinter(printer);
    auto dialog = open();
    // With the closing zero this is 65536, or 0x10000, which two bytes would carry as 00 00. The
    // longest text that still fits has 65534 bytes.
    edit_->setPlainText(QString(65535, u'k'));
    MessageBox::takeShownTexts();

    print_->click();

    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"The input data is too long!"});
    const uint8_t marker = 'Z';
    ASSERT_TRUE(SendToPrinter(&marker, 1));
    ASSERT_TRUE(printer.waitForBytes(1));
    EXPECT_EQ(printer.bytes(), "Z");
}

// A block that does not arrive is reported, and the print stops there.
TEST_F(BarCodeWindowTest, PrinterOffLineShowsTheLinkMessageOnce) {
    LoopbackPrinter printer("127.50.1.7", 9100, LoopbackPrinter::Mode::Refuse);
    usePrinter(printer);
    auto dialog = open();
    MessageBox::takeShownTexts();

    print_->click();

    const QStringList shown = MessageBox::takeShownTexts();
    // One message for four blocks: if sending went on after the first failure, there would be
    // more.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown[0].isEmpty());
    EXPECT_EQ(shown[0], QString::fromStdU16String(StatusText()));
}

// ---- Preview through the real encoder -------------------------------------------------

TEST_F(BarCodeWindowTest, OpeningPreviewsTheMakerAddress) {
    // No control is touched here. The window fills in the address and runs the preview by itself,
    // so the bitmap is already on disk when open() returns.
    auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), "Quvra Printer Tools");
    EXPECT_EQ(edit_->toPlainText(), "http://www.korvex.com.br");
    EXPECT_EQ(eccLevel_->currentText(), "7%");
    EXPECT_EQ(scale_->currentText(), "7");
    EXPECT_FALSE(cut_->isChecked());
    // The label only marks the place and the size of the preview. It stays hidden, and the window
    // paints the picture there itself.
    EXPECT_TRUE(holder_->isHidden());
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
    EXPECT_EQ(DecodeWithZbar(bitmapPath()), "http://www.korvex.com.br");
    EXPECT_EQ(holder_->size(), QImage(QString::fromStdString(bitmapPath())).size());
}

struct PreviewCase {
    const char *name;
    int eccLevelIndex;
    int scaleIndex;
};

class BarCodePreviewTest : public BarCodeWindowTest,
                           public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(BarCodePreviewTest, BitmapDecodesToTheTypedText) {
    auto dialog = open();
    eccLevel_->setCurrentIndex(GetParam().eccLevelIndex);
    scale_->setCurrentIndex(GetParam().scaleIndex);
    const QString text = QString::fromUtf8("Teste KORVEX 2026 / QR");
    edit_->setPlainText(text);

    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
    // At scale 1 a module of the symbol is a single pixel, so the bitmap is enlarged before it is
    // decoded.
    const bool onePixel = GetParam().scaleIndex == 0;
    EXPECT_EQ(onePixel ? DecodeEnlargedWithZbar(bitmapPath()) : DecodeWithZbar(bitmapPath()),
              text.toStdString());
    const QImage bitmap(QString::fromStdString(bitmapPath()));
    // The scale is the index plus one, and modules are whole squares of that many pixels: at index
    // 15 the width has to be a multiple of 16.
    EXPECT_EQ(bitmap.width() % (GetParam().scaleIndex + 1), 0);
    EXPECT_EQ(holder_->size(), bitmap.size());
    // The settings keep the text shown in the list, such as "25%" or "7", and not the index of the
    // line.
    EXPECT_EQ(ReadIniText(u"QR", u"ECCLevel", u"-"), eccLevel_->currentText().toStdU16String());
    EXPECT_EQ(ReadIniText(u"QR", u"Scale", u"-"), scale_->currentText().toStdU16String());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BarCodePreviewTest,
    ::testing::Values(PreviewCase{"Level7", 0, 6}, PreviewCase{"Level15", 1, 6},
                      PreviewCase{"Level25", 2, 6}, PreviewCase{"Level30", 3, 6},
                      PreviewCase{"Scale1", 2, 0}, PreviewCase{"Scale16", 3, 15}),
    [](const auto &info) { return info.param.name; });

TEST_F(BarCodeWindowTest, PaintingCopiesThePreviewAtTheHolderPlace) {
    auto dialog = open();
    dialog->show();
    // Both pictures are brought to the same format, because QImage compares formats as well as
    // pixels.
    const QImage bitmap =
        QImage(QString::fromStdString(bitmapPath())).convertToFormat(QImage::Format_RGB32);
    // The holder's position is relative to its parent, so it is mapped to the dialog, whose
    // coordinates the grabbed picture uses.
    const QRect place(holder_->mapTo(dialog.get(), QPoint(0, 0)), holder_->size());
    ASSERT_EQ(place.size(), bitmap.size());

    const QImage shown = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(shown.rect().contains(place));
    EXPECT_EQ(shown.copy(place), bitmap);
}

TEST_F(BarCodeWindowTest, PreviewHoldsTheTextInWindows1252) {
    auto dialog = open();
    edit_->setPlainText(QString::fromUtf8("Impressão nº 1\nfim"));
    // The decoder hands back the raw bytes of the symbol: E3 and BA are the Windows-1252 codes of
    // "ã" and "º", and the line break has become CR LF.
    EXPECT_EQ(DecodeWithZbar(bitmapPath()), "Impress\xE3o n\xBA 1\r\nfim");
}

TEST_F(BarCodeWindowTest, TextCopyHoldsTheAnsiBytesAndAZero) {
    auto dialog = open();
    edit_->setPlainText(QString::fromUtf8("ç\nA"));
    // The length 5 is given because a string built from the literal alone would stop at the zero,
    // which is part of what is checked: E7 0D 0A 41 00.
    EXPECT_EQ(ReadFile(settingsFolder_ + "/temp.txt"), std::string("\xE7\r\nA\0", 5));
}

// ---- What the library is handed and when -----------------------------------------------

TEST_F(BarCodeWindowTest, EveryKeystrokePreviewsTheWholeText) {
    auto dialog = open(KORVEX_SPY_ENCODER);
    edit_->clear();
    QTest::keyClicks(edit_, "xy");

    const auto calls = spyCalls();
    // Emptying the edit counts as a change and makes the first of the three calls, and each key
    // adds one. The calls are counted from the end because opening the window has made one
    // already.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3].text, "");
    EXPECT_EQ(calls[calls.size() - 2].text, "x");
    EXPECT_EQ(calls.back().text, "xy");
    EXPECT_EQ(calls.back().option, "");
}

// Enter stays in the edit as a line break, which reaches the library as CR LF.
TEST_F(BarCodeWindowTest, EnterBreaksTheLineInTheText) {
    auto dialog = open(KORVEX_SPY_ENCODER);
    dialog->show();
    edit_->clear();
    QTest::keyClick(edit_, Qt::Key_A);
    QTest::keyClick(edit_, Qt::Key_Return);
    QTest::keyClick(edit_, Qt::Key_B);

    // In a dialog, Enter can press a default button. Here it has to stay in the edit and leave the
    // window open.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(edit_->toPlainText(), "a\nb");
    EXPECT_EQ(ReadFile(settingsFolder_ + "/temp.txt"), std::string("a\r\nb\0", 5));
    // The recorded text holds a line break, so it is looked for in the raw file between its two
    // separators.
    EXPECT_NE(ReadFile(settingsFolder_ + "/spy-calls.txt").find("|a\r\nb|"), std::string::npos);
}

TEST_F(BarCodeWindowTest, ChangedTextIsScrolledToItsLastLine) {
    auto dialog = open(KORVEX_SPY_ENCODER);
    dialog->show();
    QStringList lines;
    for (int i = 0; i < 60; ++i) {
        lines << QString::number(i);
    }
    edit_->setPlainText(lines.join(u'\n'));
    // Gives the edit the chance to handle pending layout and scroll events before the bar is read.
    QCoreApplication::processEvents();
    QScrollBar *bar = edit_->verticalScrollBar();
    // Without a text longer than the edit, the value and the maximum would both be 0 and the next
    // check would prove nothing.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// The spy reads the two keys from the settings file during the call, so a new value in its record
// shows that the window saved first and called afterwards. Each selection makes one call: the
// first sees scale 3 with the old level 7%, the second sees scale 3 with 30%.
TEST_F(BarCodeWindowTest, SelectionsAreWrittenBeforeTheLibraryIsCalled) {
    auto dialog = open(KORVEX_SPY_ENCODER);
    const size_t before = spyCalls().size();
    scale_->setCurrentIndex(2);
    eccLevel_->setCurrentIndex(3);

    const auto calls = spyCalls();
    ASSERT_EQ(calls.size(), before + 2);
    EXPECT_EQ(calls[before].scale, "3");
    EXPECT_EQ(calls[before].eccLevel, "7%");
    EXPECT_EQ(calls[before + 1].scale, "3");
    EXPECT_EQ(calls[before + 1].eccLevel, "30%");
}

// The literal names a folder with one backslash, which is an ordinary character in a Linux file
// name. The library gets that backslash twice, while the slashes of the path stay single. The one
// recorded call is the preview made on opening.
TEST_F(BarCodeWindowTest, SettingsPathGoesOverWithBackslashesDoubled) {
    const std::string folder = folder_.file("back\\slash");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    useSettingsFolder(folder);
    auto dialog = open(KORVEX_SPY_ENCODER);

    const auto calls = spyCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, folder_.path() + "/back\\\\slash/Printer.ini");
    EXPECT_EQ(calls[0].scale, "7");
}

// The counterpart of the spy test above: handed the doubled path, the real encoder still runs and
// its bitmap lands in that folder.
TEST_F(BarCodeWindowTest, RealEncoderWorksInAFolderWithABackslash) {
    const std::string folder = folder_.file("back\\slash");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    useSettingsFolder(folder);
    auto dialog = open();
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
    EXPECT_EQ(DecodeWithZbar(bitmapPath()), "http://www.korvex.com.br");
}

// The Clear button differs from emptying the edit directly, which runs a preview as the keystroke
// test shows. The button leaves the number of calls and the tick for the cut as they were.
TEST_F(BarCodeWindowTest, ClearEmptiesTheTextWithoutAPreview) {
    auto dialog = open(KORVEX_SPY_ENCODER);
    cut_->setChecked(true);
    const size_t before = spyCalls().size();

    clear_->click();

    EXPECT_EQ(edit_->toPlainText(), "");
    EXPECT_EQ(spyCalls().size(), before);
    EXPECT_TRUE(cut_->isChecked());
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
}

TEST_F(BarCodeWindowTest, GenerateButtonPreviewsAgain) {
    auto dialog = open(KORVEX_SPY_ENCODER);
    const size_t before = spyCalls().size();
    generate_->click();
    EXPECT_EQ(spyCalls().size(), before + 1);
}

TEST_F(BarCodeWindowTest, BackClosesAsCancelled) {
    auto dialog = open();
    dialog->show();
    back_->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// ---- Failures ----------------------------------------------------------------------------

struct RemovedCase {
    const char *name;
    bool chinese;
    QString message;
};

class BarCodeLibraryRemovedTest : public BarCodeWindowTest,
                                  public ::testing::WithParamInterface<RemovedCase> {};

// The path points into the empty temporary folder, so there is no library to load. The language is
// set before open() because the first message already comes while the window opens. The button
// then tries again and reports the failure a second time.
TEST_P(BarCodeLibraryRemovedTest, ShowsCantCreateBitmap) {
    IsChinese = GetParam().chinese;
    auto dialog = open(folder_.file("libEnCodeQr.so"));
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{GetParam().message});
    EXPECT_TRUE(holder_->pixmap().isNull());
    generate_->click();
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{GetParam().message});
}

INSTANTIATE_TEST_SUITE_P(Cases, BarCodeLibraryRemovedTest,
                         ::testing::Values(RemovedCase{"English", false, "can't create bitmap"},
                                           RemovedCase{"Chinese", true,
                                                       QString::fromUtf8("不能生成位图")}),
                         [](const auto &info) { return info.param.name; });

// A version 40 symbol holds at most 2953 bytes at the lowest level, so 3000 cannot be encoded. The
// single message comes from that attempt, and the pixmap of the opening preview stays in place.
TEST_F(BarCodeWindowTest, FailedPreviewKeepsThePreviousOne) {
    auto dialog = open();
    const QImage before = holder_->pixmap().toImage();
    ASSERT_FALSE(before.isNull());
    // More than version 40 holds.
    edit_->setPlainText(QString(3000, u'k'));
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"can't create bitmap"});
    EXPECT_EQ(holder_->pixmap().toImage(), before);
}

// The library is refused as a whole: the message appears, and no call has been recorded.
TEST_F(BarCodeWindowTest, MissingExportIsNeverCalled) {
    auto dialog = open(KORVEX_HALF_ENCODER);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"can't create bitmap"});
    EXPECT_TRUE(spyCalls().empty());
}

// A folder with the name of the text copy makes opening that file for writing fail, even for a
// user whom permission bits would not stop. The empty call list shows that the copy is written
// first and that its failure ends the preview before the library is called.
TEST_F(BarCodeWindowTest, UnwritableTextCopyShowsCantCreateBitmap) {
    ASSERT_TRUE(std::filesystem::create_directory(folder_.file("temp.txt")));
    auto dialog = open(KORVEX_SPY_ENCODER);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"can't create bitmap"});
    EXPECT_TRUE(spyCalls().empty());
}

// The spy takes its answer from the settings file, so the key is written before the window opens.
// One call is recorded, so here the failure is read from the answer "(null)" and not from a call
// that could not be made.
TEST_F(BarCodeWindowTest, NullMarkAnswerCountsAsFailure) {
    ASSERT_TRUE(WriteIniText(u"Spy", u"Answer", u"(null)"));
    auto dialog = open(KORVEX_SPY_ENCODER);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"can't create bitmap"});
    EXPECT_EQ(spyCalls().size(), 1u);
}

// The library reads its settings from Printer.ini, so a write that did not happen is
// said; the preview still runs.
TEST_F(BarCodeWindowTest, UnwritableSettingsFileIsReportedOnPreview) {
    // A link into a folder that does not exist: nothing can be written through it.
    std::filesystem::create_symlink(folder_.file("gone/Printer.ini"), folder_.file("Printer.ini"));
    auto dialog = open(KORVEX_SPY_ENCODER);
    const QString unsaved = "The settings file " + QString::fromStdString(SettingsPath()) +
                            " could not be written; the setting was not saved!";
    // One message for each preview: the first from opening, the second from the changed scale. The
    // two recorded calls at the end show that both previews went on to the library.
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{unsaved});
    scale_->setCurrentIndex(2);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{unsaved});
    EXPECT_EQ(spyCalls().size(), 2u);
}

// A success without a readable bitmap leaves the preview as it was, silently.
TEST_F(BarCodeWindowTest, SuccessWithoutBitmapKeepsThePreview) {
    auto dialog = open(KORVEX_SPY_ENCODER);
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
    EXPECT_TRUE(holder_->pixmap().isNull());
}

// Closing the window leaves the encoder library unloaded.
TEST_F(BarCodeWindowTest, LibraryIsNotLoadedOnceTheWindowIsClosed) {
    {
        // The inner block destroys the dialog before the library is looked up. The pixmap check
        // makes sure that the encoder had really been loaded and used before that.
        auto dialog = open();
        edit_->setPlainText("AB");
        ASSERT_FALSE(holder_->pixmap().isNull());
        dialog->reject();
    }
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is already in the process,
    // so null means that it has been unloaded.
    EXPECT_EQ(dlopen(KORVEX_ENCODER_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// A character code page 1252 lacks would be printed as "?": the window names it before
// anything is sent, and sends only when the user agrees.
TEST_F(BarCodeWindowTest, CharactersTheCodePageLacksAreNamedBeforePrinting) {
    LoopbackPrinter printer("127.114.4.1");
    usePrinter(printer);
    auto dialog = open(KORVEX_SPY_ENCODER);
    edit_->setPlainText(QString::fromUtf16(u"二维码 AB"));
    MessageBox::takeShownTexts();
    const QStringList question{QString::fromUtf16(
        u"These characters cannot be sent in code page 1252 and would be printed as \"?\": 二 "
        u"(U+4E8C), 维 (U+7EF4), 码 (U+7801).\nSend anyway?")};
    // The answer is set before the click because the question is asked and answered while click()
    // is still running.
    MessageBox::setNextAnswer(QMessageBox::No);
    print_->click();
    EXPECT_EQ(MessageBox::takeShownTexts(), question);
    IsChinese = true;
    MessageBox::setNextAnswer(QMessageBox::Yes);
    print_->click();
    EXPECT_EQ(
        MessageBox::takeShownTexts(),
        QStringList{QString::fromUtf16(u"以下字符无法用代码页 1252 发送,将打印为“?”:二 "
                                       u"(U+4E8C), 维 (U+7EF4), 码 (U+7801)。\n仍要发送吗?")});
    ASSERT_TRUE(printer.waitForConnections(4));
    ASSERT_TRUE(printer.waitForBytes(9 + 6 + 14 + 8));
    EXPECT_EQ(printer.connection(2), std::string("\x1D\x28\x6B\x30\x80\x07\x00??? AB\0", 14));
}

// The files a technician really has, through the preview: the encoder leaves each one as
// its bitmap, and the window shows it or says what is wrong with it.
class BarCodePreviewFile : public BarCodeWindowTest, public ::testing::WithParamInterface<size_t> {
  protected:
    // The test parameter is an index into the list, and the test names below are looked up with
    // the same index. PictureFileCases() therefore has to give the same cases in the same order on
    // each call.
    const PictureFileCase &File() const { return files_[GetParam()]; }
    std::vector<PictureFileCase> files_ = PictureFileCases();
};

TEST_P(BarCodePreviewFile, IsShownOrRefusedWithItsMessage) {
    const std::string path = folder_.file("left-by-encoder.bmp");
    WriteBytes(path, File().bytes());
    // Tells the spy which file to leave as its bitmap. It has to be in the settings before the
    // window opens, because the opening preview is the one under test.
    ASSERT_TRUE(WriteIniText(u"Spy", u"Bitmap", FromUtf8(path)));
    auto dialog = open(KORVEX_SPY_ENCODER);
    const QStringList shown = MessageBox::takeShownTexts();
    // A file is shown only if its case has a printed size and its content starts with "BM", the
    // mark of a BMP file. The ending says nothing, since each case is saved under a .bmp name.
    const bool bitmap = File().printed && File().bytes().starts_with("BM");
    if (bitmap) {
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_EQ(holder_->size(), QSize(int(File().printed->width), int(File().printed->height)));
        return;
    }
    // A case that has a printed size but is no BMP is refused as damaged; the others bring their
    // own reason. The reason follows the usual message on a second line.
    const std::u16string reason = File().printed ? kDamagedReason : File().reason;
    EXPECT_EQ(shown, QStringList{QString::fromStdU16String(u"can't create bitmap\n" + reason)});
    EXPECT_TRUE(holder_->pixmap().isNull());
}

// The range ends before size(), so the parameters are exactly the valid indexes, and a case added
// to the list is tested without a change here.
INSTANTIATE_TEST_SUITE_P(Files, BarCodePreviewFile,
                         ::testing::Range(size_t(0), PictureFileCases().size()),
                         [](const auto &info) {
                             return std::string(PictureFileCases()[info.param].name);
                         });

}  // namespace
