/*
 * Builds the control area shared by the stored-picture windows and the framed place for a picture
 * preview. AddStoredImageControls creates the window's layouts from top to bottom and returns the
 * pointers the caller needs to connect the controls and add more. It calls AddPreviewGroup, which
 * puts an empty place widget inside the group and makes the preview box a child of the window
 * instead. A PreviewPlace event filter links the two, moving the box whenever the layout moves,
 * resizes or shows the place.
 */
#include "imaging/PictureWindowLayout.h"

#include "controls/CXPButton.h"
#include "controls/KorvexDialog.h"
#include "controls/Resources.h"
#include "imaging/PicturePreview.h"
#include "imaging/core/PictureCommands.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Keeps the preview box on the place its group keeps for it.
class PreviewPlace : public QObject {
  public:
    // The place is this object's parent, so Qt deletes the filter together with the widget it
    // watches and nobody has to keep the pointer.
    PreviewPlace(QWidget *place, PicturePreviewBox *preview)
        : QObject(place), place_(place), preview_(preview) {
        place->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == place_ &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
             event->type() == QEvent::Show)) {
            // The two widgets have different parents, so the place's corner is converted to the
            // coordinates of the preview's parent. mapTo needs that parent to be an ancestor of
            // the place. Only the position is set here; the box keeps the size of its picture.
            preview_->move(place_->mapTo(preview_->parentWidget(), QPoint(0, 0)));
        }
        // The event is only observed; returning true would keep it from the place itself.
        return false;
    }

  private:
    QWidget *place_;
    PicturePreviewBox *preview_;
};

constexpr int kPreviewInset = 10;
constexpr int kPreviewTop = 20;
constexpr int kButtonWidth = 150;
constexpr int kButtonHeight = 30;
constexpr int kLineHeight = 22;

}  // namespace

QGroupBox *AddPreviewGroup(QWidget *window, const QString &title, PicturePreviewBox *preview,
                           int width, int height) {
    auto *group = AtLeast(new QGroupBox(title, window), width, height);
    auto *inside = new QVBoxLayout(group);
    // The group's own margins hold its frame and title; the layout's come on top of them.
    const QMargins frame = group->contentsMargins();
    // With a frame margin of 3 at the left the layout adds 7, making 10 in all. With a title
    // margin of 25 at the top it adds 0, as a negative margin would pull the place under the
    // title.
    inside->setContentsMargins(
        std::max(0, kPreviewInset - frame.left()), std::max(0, kPreviewTop - frame.top()),
        std::max(0, kPreviewInset - frame.right()), std::max(0, kPreviewInset - frame.bottom()));
    auto *place =
        AtLeast(new QWidget, width - 2 * kPreviewInset, height - kPreviewTop - kPreviewInset);
    inside->addWidget(place);
    // Joining the window after the group was created puts the box above the group in the stacking
    // order, so the frame does not cover the picture.
    preview->setParent(window);
    preview->resize(place->minimumSize());
    // Made last, when both widgets already hang below the window, as the filter's mapTo requires.
    new PreviewPlace(place, preview);
    return group;
}

StoredImageControls AddStoredImageControls(QWidget *window, int previewGroupHeight) {
    StoredImageControls controls{};
    controls.window = new QVBoxLayout(window);
    controls.window->setSizeConstraint(QLayout::SetFixedSize);
    controls.window->setContentsMargins(10, 10, 10, 16);
    controls.window->setSpacing(0);

    auto *banner = AtLeast(new QLabel, 580, 60);
    banner->setPixmap(ProgramBitmap(kBitmapWindowBanner));
    banner->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    controls.window->addWidget(banner);
    controls.window->addSpacing(10);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(0);
    controls.window->addLayout(columns);
    controls.left = new QVBoxLayout;
    controls.left->setSpacing(0);
    controls.right = new QVBoxLayout;
    controls.right->setSpacing(0);
    columns->addLayout(controls.left);
    columns->addSpacing(20);
    columns->addLayout(controls.right);
    columns->addStretch();

    controls.preview = WithId(new PicturePreviewBox, 1106);
    controls.left->addWidget(
        WithId(AddPreviewGroup(window, QStringLiteral("Visualização de bitmap"), controls.preview,
                               400, previewGroupHeight),
               1154));

    controls.right->addSpacing(10);
    // The column's own spacing is 0, so gaps are added by hand: 10 pixels before each button but
    // the first, whose gap was added above.
    const auto addButton = [&controls](int id, const QString &caption, bool first) {
        if (!first) {
            controls.right->addSpacing(10);
        }
        auto *button = AtLeast(WithId(new CXPButton(caption), id), kButtonWidth, kButtonHeight);
        controls.right->addWidget(button);
        return button;
    };
    controls.choose = addButton(1014, QStringLiteral("Buscar Logotipo"), true);
    controls.download = addButton(1015, QStringLiteral("Carregar  Logotipo"), false);
    controls.print = addButton(1016, QStringLiteral("Imprimir  Logotipo"), false);
    controls.erase = addButton(1017, QStringLiteral("Deletar  Logotipo"), false);

    controls.right->addSpacing(15);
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
            AtLeast(WithId(new QRadioButton(QString::fromUtf16(radio.caption)), radio.id),
                    kButtonWidth, kLineHeight);
        controls.right->addWidget(button);
        // Called after addWidget, when the button has a parent; showing a parentless widget would
        // open it as a window of its own. Hidden radios take no room in the layout.
        button->setVisible(radio.mode == SizeMode::Normal);
        // With the mode as the button's id, the group's checkedId converts straight back to a
        // SizeMode.
        controls.sizeModes->addButton(button, int(radio.mode));
    }

    controls.right->addSpacing(8);
    controls.cut =
        AtLeast(WithId(new QCheckBox(QStringLiteral("Cortar")), 1024), kButtonWidth, kLineHeight);
    controls.right->addWidget(controls.cut);
    return controls;
}
