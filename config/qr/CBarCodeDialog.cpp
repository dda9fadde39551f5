/*
 * Lets the user type a text, pick error correction, module size and cut, see the QR code and print
 * it. Preview and print both start with readControls, which fills the members from the controls.
 * The preview stores the settings in Printer.ini, has the encoder library write a bitmap file,
 * loads that into the hidden previewHolder_ and leaves the drawing to paintEvent. Printing builds
 * command blocks from the same text and needs neither library nor bitmap. writeControls goes the
 * other way and raises writingControls_, which keeps the change signals from starting another
 * preview.
 */
#include "config/qr/CBarCodeDialog.h"

#include "controls/LongStep.h"
#include "controls/IniReport.h"
#include "config/qr/core/EncoderLibrary.h"
#include "config/qr/core/QrPrintBlocks.h"
#include "controls/CXPButton.h"
#include "controls/CodePageCheck.h"
#include "controls/MessageBox.h"
#include "controls/Resources.h"
#include "imaging/reader/QtPictureReader.h"
#include "imaging/core/PictureProblems.h"
#include "link/Conversions.h"
#include "link/Link.h"
#include "link/Settings.h"
#include "link/StatusText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {
// The text the window opens with, so that the first preview has something to encode.
constexpr const char16_t *kMakerAddress = u"http://www.korvex.com.br";
constexpr int kPreviewSide = 320;

// The text and its terminating zero byte, created or replaced.
bool WriteTextCopy(const std::string &path, const std::string &bytes) {
    std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        return false;
    }
    const bool written =
        std::fwrite(bytes.c_str(), 1, bytes.size() + 1, file.get()) == bytes.size() + 1;
    // fclose runs before written is looked at, so the file is closed even after a short write, and
    // a failure to flush the buffer counts too. release() keeps the deleter from closing it a
    // second time.
    return std::fclose(file.release()) == 0 && written;
}

QString ToCrLf(QString text) {
    return text.replace(u'\n', QStringLiteral("\r\n"));
}
QString FromCrLf(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void SelectText(QComboBox *box, const QString &text) {
    // findText gives -1 for a text the list does not hold, such as a stored setting that matches
    // no entry; the box then keeps its selection.
    const int index = box->findText(text);
    if (index >= 0 && index != box->currentIndex()) {
        box->setCurrentIndex(index);
    }
}
}  // namespace

CBarCodeDialog::CBarCodeDialog(QWidget *parent, std::string encoderLibrary)
    : KorvexDialog(parent), encoderLibrary_(std::move(encoderLibrary)) {
    setWindowTitle(QStringLiteral("Quvra Printer Tools"));
    setWindowIcon(ProgramIcon());

    auto *banner = new QLabel(this);
    banner->setPixmap(ProgramBitmap(kBitmapWindowBanner));

    // The numbers given to WithId in this constructor equal the constants in CBarCodeDialogIds.h;
    // a change has to be made in both places.
    textEdit_ = WithId(new QPlainTextEdit(this), 1020);
    textEdit_->setMinimumSize(280, 150);

    auto *eccGroup =
        WithId(new QGroupBox(QStringLiteral("Nivel de Correção de Erros"), this), 1174);
    eccLevelBox_ = WithId(new QComboBox(eccGroup), 1007);
    // The entries follow the order of QrErrorCorrection, because print casts the box's index
    // straight back to the enum.
    for (int level = 0; level < 4; ++level) {
        eccLevelBox_->addItem(QString::fromStdU16String(
            std::u16string(ErrorCorrectionText(static_cast<QrErrorCorrection>(level)))));
    }
    (new QVBoxLayout(eccGroup))->addWidget(eccLevelBox_);

    auto *scaleGroup = WithId(new QGroupBox(QStringLiteral("Ampliação"), this), 1175);
    scaleBox_ = WithId(new QComboBox(scaleGroup), 1008);
    // One entry per module size, so size s sits at index s - kQrMinModuleSize.
    for (int size = kQrMinModuleSize; size <= kQrMaxModuleSize; ++size) {
        scaleBox_->addItem(QString::number(size));
    }
    (new QVBoxLayout(scaleGroup))->addWidget(scaleBox_);

    cutBox_ = WithId(new QCheckBox(QStringLiteral("Cortar"), this), 1024);
    auto *generate = WithId(new CXPButton(QStringLiteral("Gerar"), this), 1017);
    auto *clear = WithId(new CXPButton(QStringLiteral("Limpar"), this), 1016);
    auto *printButton = WithId(new CXPButton(QStringLiteral("Imprimir"), this), 1015);
    auto *back = WithId(new CXPButton(QStringLiteral("Voltar"), this), 1014);

    // The preview is painted by the window itself over this empty area.
    auto *previewArea = new QWidget(this);
    previewArea->setFixedSize(kPreviewSide, kPreviewSide);
    previewHolder_ = WithId(new QLabel(previewArea), 1176);
    previewHolder_->move(0, 0);
    previewHolder_->hide();

    auto *settingsRow = new QHBoxLayout;
    settingsRow->addWidget(eccGroup);
    settingsRow->addWidget(scaleGroup);
    auto *buttons = new QGridLayout;
    buttons->addWidget(generate, 0, 0);
    buttons->addWidget(clear, 0, 1);
    buttons->addWidget(printButton, 1, 0);
    buttons->addWidget(back, 1, 1);
    auto *left = new QVBoxLayout;
    left->addWidget(textEdit_, 1);
    left->addLayout(settingsRow);
    left->addWidget(cutBox_);
    left->addLayout(buttons);
    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(previewArea, 0, Qt::AlignTop);
    auto *whole = new QVBoxLayout(this);
    whole->addWidget(banner);
    whole->addLayout(body);

    // The start values go in before the signals are connected; otherwise these lines could each
    // start a preview of their own.
    eccLevelBox_->setCurrentIndex(static_cast<int>(kQrStartLevel));
    scaleBox_->setCurrentIndex(kQrStartModuleSize - kQrMinModuleSize);
    textEdit_->setPlainText(QString::fromStdU16String(kMakerAddress));

    connect(generate, &QPushButton::clicked, this, &CBarCodeDialog::preview);
    connect(clear, &QPushButton::clicked, this, &CBarCodeDialog::clearText);
    connect(printButton, &QPushButton::clicked, this, &CBarCodeDialog::print);
    connect(back, &QPushButton::clicked, this, &CBarCodeDialog::reject);
    for (QComboBox *box : {eccLevelBox_, scaleBox_}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!writingControls_) {
                preview();
            }
        });
    }
    connect(textEdit_, &QPlainTextEdit::textChanged, this, &CBarCodeDialog::textEdited);

    // Shows the start text's code. This already writes both settings to Printer.ini, and a failure
    // brings up its message box while the window is still being constructed.
    preview();
}

void CBarCodeDialog::readControls() {
    // The raw text keeps non-breaking spaces; paragraphs end in CR LF as in the printer
    // text.
    QString text = textEdit_->document()->toRawText();
    // Raw text separates paragraphs with U+2029 and lines with U+2028. Both become a plain line
    // feed first, so that one pass of ToCrLf gives every break the same form: a, U+2029, b ends up
    // as a, CR, LF, b.
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    text_ = ToCrLf(text);
    eccLevel_ = eccLevelBox_->currentText();
    scale_ = scaleBox_->currentText();
    cut_ = cutBox_->isChecked();
}

void CBarCodeDialog::writeControls() {
    // The setters below emit their change signals before they return, so the flag has to span all
    // of them. An early return in between would leave it set and silence later previews.
    writingControls_ = true;
    const QString shown = FromCrLf(text_);
    if (textEdit_->toPlainText() != shown) {
        textEdit_->setPlainText(shown);
    }
    SelectText(eccLevelBox_, eccLevel_);
    SelectText(scaleBox_, scale_);
    cutBox_->setChecked(cut_);
    writingControls_ = false;
}

void CBarCodeDialog::textEdited() {
    if (writingControls_) {
        return;
    }
    // The edit follows its cursor once the change is done; scrolling after that leaves the
    // last line in view.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QScrollBar *bar = textEdit_->verticalScrollBar();
            // setValue limits the result to the bar's range, so a sum past the end stops at the
            // end.
            bar->setValue(bar->value() + textEdit_->document()->lineCount() - 1);
        },
        Qt::QueuedConnection);
    preview();
}

void CBarCodeDialog::preview() {
    const std::string folder = SettingsFolder();
    const std::string settingsPath = SettingsPath();
    const std::string bitmapPath = folder + "/" + kQrBitmapName;

    EncoderLibrary encoder(encoderLibrary_);
    readControls();
    // The library reads both keys back from the file: a setting that was not stored would
    // give a preview in other settings than the ones shown.
    bool written =
        WriteIniText(kQrEccLevelKey.section, kQrEccLevelKey.key, eccLevel_.toStdU16String());
    // The call stands left of && so that the scale is stored even when the error correction was
    // not.
    written =
        WriteIniText(kQrScaleKey.section, kQrScaleKey.key, scale_.toStdU16String()) && written;
    ReportIniWrite(this, written);
    // From here the members hold what the file says, cut to bufferSize - 1 characters.
    // writeControls then shows these values, so the boxes follow the file where it differs from
    // the selection.
    eccLevel_ = QString::fromStdU16String(ReadIniText(kQrEccLevelKey.section, kQrEccLevelKey.key,
                                                      kQrEccLevelKey.defaultValue,
                                                      kQrEccLevelKey.bufferSize));
    scale_ = QString::fromStdU16String(ReadIniText(
        kQrScaleKey.section, kQrScaleKey.key, kQrScaleKey.defaultValue, kQrScaleKey.bufferSize));

    // The copy of the text lies beside Printer.ini: the folder the program was started
    // from belongs to the user, and a file of theirs with this name would be replaced.
    const std::string textBytes = ToCodePage(text_.toStdU16String(), kAnsiCodePage);
    bool succeeded = false;
    // complete() is asked first: without both exports no text copy is written and neither library
    // function is called.
    if (encoder.complete() && WriteTextCopy(folder + "/" + kQrTextFileName, textBytes)) {
        // The path goes over in the file system's own encoding: a Windows-1252 rendering
        // of a UTF-8 path would name another file.
        encoder.setConfigFile(DoubleBackslashes(settingsPath));
        succeeded = encoder.encode(textBytes);
    }
    // Only the bool from encode is kept, so nothing used below points into the library. The bitmap
    // is read from its file.
    encoder.unload();
    writeControls();

    // One message covers a library that did not load, a lacking export, a text copy that could not
    // be written and a failure answer from the encoder. The earlier preview stays in place.
    if (!succeeded) {
        MessageBox::show(this,
                         QString::fromStdU16String(Pick(u"不能生成位图", u"can't create bitmap")));
        return;
    }
    // A bitmap the library left damaged is reported; without one the previous preview
    // simply stays.
    const DecodeResult decoded =
        DecodePictureFile(bitmapPath, AcceptedPictures::BmpOnly, QtPictureReader());
    if (decoded.problem == PictureProblem::Missing) {
        return;
    }
    if (!decoded.ok()) {
        MessageBox::show(
            this, QString::fromStdU16String(Pick(u"不能生成位图", u"can't create bitmap") +
                                            std::u16string(u"\n") + PictureProblemReason(decoded)));
        return;
    }
    const QImage bitmap = PictureImage(decoded.picture);
    previewHolder_->setPixmap(QPixmap::fromImage(bitmap));
    // paintEvent takes the target size from the holder; without this a bitmap of another size
    // would be stretched to the previous one.
    previewHolder_->resize(bitmap.size());
    update();
}

void CBarCodeDialog::paintEvent(QPaintEvent *event) {
    // The base class paints first, so that its painting cannot cover the bitmap.
    KorvexDialog::paintEvent(event);
    const QPixmap bitmap = previewHolder_->pixmap();
    if (bitmap.isNull()) {
        return;
    }
    QPainter painter(this);
    // The holder's position is relative to the preview area, while the painter works in the
    // window's coordinates, hence mapTo.
    painter.drawPixmap(QRect(previewHolder_->mapTo(this, QPoint(0, 0)), previewHolder_->size()),
                       bitmap);
}

// Works from the current controls, not from the last preview, so it also prints when the encoder
// library cannot be loaded.
void CBarCodeDialog::print() {
    readControls();
    if (text_.isEmpty()) {
        MessageBox::show(this, QString::fromUtf16(Pick(kQrEmptyTextZh, kQrEmptyTextEn)));
        return;
    }
    if (!ConfirmTextForCodePage(this, text_.toStdU16String(), kAnsiCodePage)) {
        return;
    }
    // The length limit applies to these bytes, in which each line break counts as two.
    const std::string textBytes = ToCodePage(text_.toStdU16String(), kAnsiCodePage);
    // The list of sizes starts at 1, so index 0 stands for size 1.
    const auto blocks =
        QrPrintBlocks(textBytes, scaleBox_->currentIndex() + 1,
                      static_cast<QrErrorCorrection>(eccLevelBox_->currentIndex()), cut_);
    // An empty text was turned away above and the box offers only valid sizes, which leaves the
    // length as the reason.
    if (!blocks) {
        MessageBox::show(this, QString::fromUtf16(Pick(kQrTextTooLongZh, kQrTextTooLongEn)));
        return;
    }
    // A block that did not arrive ends the print: the print command would otherwise draw
    // whatever the printer still holds from before.
    bool allSent = true;
    // The step captures blocks and allSent by reference, so both must live until it has ended, and
    // allSent has its final value only then.
    RunLongStep(this, [&](LongStep &) {
        for (const QrBlock &block : *blocks) {
            if (!SendToPrinter(block.data(), static_cast<int32_t>(block.size()))) {
                allSent = false;
                return;
            }
        }
    });
    if (!allSent) {
        MessageBox::show(this, QString::fromStdU16String(StatusText()));
    }
}

// Reading first means that only the text changes; otherwise writeControls would put older
// selections and an older cut state back. No preview follows, because writingControls_ is set
// during the write, so the last bitmap stays in view.
void CBarCodeDialog::clearText() {
    readControls();
    text_.clear();
    writeControls();
}
