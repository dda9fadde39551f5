#include "imaging/PictureWindowLayout.h"

#include "controls/CXPButton.h"
#include "controls/KorvexDialog.h"
#include "controls/Resources.h"
#include "imaging/PicturePreview.h"
#include "imaging/core/PictureCommands.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

StoredImageControls AddStoredImageControls(QWidget *window, int previewGroupHeight) {
    StoredImageControls controls{};

    auto *banner = new QLabel(window);
    banner->setPixmap(ProgramBitmap(kBitmapWindowBanner));
    banner->setGeometry(10, 10, 580, 60);

    auto *group = WithId(new QGroupBox(QStringLiteral("Visualização de bitmap"), window), 1154);
    group->setGeometry(10, 80, 400, previewGroupHeight);
    controls.preview = WithId(new PicturePreviewBox(window), 1106);
    controls.preview->setGeometry(20, 100, 380, previewGroupHeight - 30);

    const auto addButton = [window](int id, const QString &caption, int top) {
        auto *button = WithId(new CXPButton(caption, window), id);
        button->setGeometry(430, top, 150, 30);
        return button;
    };
    controls.choose = addButton(1014, QStringLiteral("Buscar Logotipo"), 90);
    controls.download = addButton(1015, QStringLiteral("Carregar  Logotipo"), 130);
    controls.print = addButton(1016, QStringLiteral("Imprimir  Logotipo"), 170);
    controls.erase = addButton(1017, QStringLiteral("Deletar  Logotipo"), 210);

    controls.sizeModes = new QButtonGroup(window);
    const struct {
        int id;
        const char16_t *caption;
        SizeMode mode;
    } radios[] = {{1004, u"Tamanho Original", SizeMode::Normal},
                  {1005, u"倍宽", SizeMode::DoubleWidth},
                  {1006, u"倍高", SizeMode::DoubleHeight},
                  {1039, u"倍高倍宽", SizeMode::DoubleBoth}};
    for (const auto &radio : radios) {
        auto *button =
            WithId(new QRadioButton(QString::fromUtf16(radio.caption), window), radio.id);
        button->setGeometry(430, 255 + 24 * int(radio.mode), 150, 22);
        button->setVisible(radio.mode == SizeMode::Normal);
        controls.sizeModes->addButton(button, int(radio.mode));
    }

    controls.cut = WithId(new QCheckBox(QStringLiteral("Cortar"), window), 1024);
    controls.cut->setGeometry(430, 285, 150, 22);
    return controls;
}
