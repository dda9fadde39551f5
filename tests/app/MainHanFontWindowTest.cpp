// The program's Chinese font: the English menu's "语言" is drawn from it at start (the
// whole menu bar is), no system collection of ideographs is opened for it, and every text
// of the window in either language is drawn without a system fallback.
#include "app/CKORVEXDlgIds.h"
#include "app/StartFont.h"
#include "app/core/MainTexts.h"
#include "controls/CDropEdit.h"
#include "controls/HanFont.h"
#include "tests/app/HanFontCoverage.h"
#include "tests/app/MainWindowFixture.h"

#include <QApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QRawFont>
#include <QTextLayout>

#include <fstream>
#include <string>

namespace {

const QString kLanguageTitle = QString::fromUtf16(u"语言");

// The collections of ideographs the program's packages install.
bool MapsSystemIdeographs() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find("wqy-microhei") != std::string::npos ||
            line.find("CJK") != std::string::npos) {
            return true;
        }
    }
    return false;
}

class MainHanFont : public MainWindowTest {
  protected:
    void SetUp() override { ASSERT_TRUE(UseProgramHanFont()); }

    QMenuBar *ShownMenu() { return window_->findChild<QMenuBar *>(); }
    QAction *LanguageTitle() {
        for (QAction *action : ShownMenu()->actions()) {
            if (action->text() == kLanguageTitle) {
                return action;
            }
        }
        return nullptr;
    }
};

TEST_F(MainHanFont, LanguageTitleIsDrawnFromTheProgramFontAlone) {
    Open();
    FinishStart();
    QAction *title = LanguageTitle();
    ASSERT_NE(title, nullptr);
    QMenuBar *menu = ShownMenu();

    QTextLayout layout(kLanguageTitle, menu->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].rawFont().familyName().compare(kHanFamily, Qt::CaseInsensitive), 0)
        << runs[0].rawFont().familyName().toStdString();
    ASSERT_EQ(runs[0].glyphIndexes().size(), 2);
    for (const quint32 glyph : runs[0].glyphIndexes()) {
        EXPECT_NE(glyph, 0u);
    }

    // Ink in the title's place: the glyphs drawn, in the text's colour.
    const QImage area = menu->grab(menu->actionGeometry(title)).toImage();
    const int text = menu->palette().color(QPalette::ButtonText).lightness();
    const int background = area.pixelColor(0, 0).lightness();
    int inked = 0;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            inked += std::abs(area.pixelColor(x, y).lightness() - text) <
                     std::abs(background - text) / 2;
        }
    }
    EXPECT_GT(inked, 30);

    // The Latin titles beside it come from the program font too: no fallback search.
    for (QAction *action : menu->actions()) {
        QTextLayout titleLayout(action->text().remove(QLatin1Char('&')), menu->font());
        titleLayout.beginLayout();
        titleLayout.createLine();
        titleLayout.endLayout();
        for (const QGlyphRun &run : titleLayout.glyphRuns()) {
            EXPECT_EQ(run.rawFont().familyName().compare(kHanFamily, Qt::CaseInsensitive), 0)
                << action->text().toStdString();
        }
    }

    window_->grab();
    EXPECT_FALSE(MapsSystemIdeographs());
}

// The program builds its window with the window's font as the default font, so that its
// text boxes load no other font as they are made; after the first paint the other windows
// (the menus among them) have the usual default font again, with the Chinese font.
TEST_F(MainHanFont, OtherWindowsHaveTheUsualDefaultFontOnceTheWindowHasPainted) {
    const QFont usual = QGuiApplication::font();
    ASSERT_NE(usual.pointSizeF(), CKORVEXDlg::WindowFont().pointSizeF());
    UseWindowFontUntilFirstPaint(CKORVEXDlg::WindowFont());
    Open();
    EXPECT_EQ(QGuiApplication::font().pointSizeF(), CKORVEXDlg::WindowFont().pointSizeF());
    FinishStart();
    EXPECT_EQ(QGuiApplication::font(), WithHanFont(usual));
    QMenu *file = ShownMenu()->actions().value(0)->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->font().pointSizeF(), usual.pointSizeF());
    EXPECT_TRUE(file->font().families().contains(kHanFamily));
    // The window's own controls keep its font.
    EXPECT_EQ(Find<CDropEdit>(kContentEdit)->font().pointSizeF(),
              CKORVEXDlg::WindowFont().pointSizeF());
}

// The window asks for the face "Sans Serif" resolves to by its name: the same face at the
// same size as the alias gives.
TEST_F(MainHanFont, WindowFontIsTheFaceSansSerifResolvesTo) {
    Open();
    QFont alias(QStringLiteral("Sans Serif"), 10);
    alias.setStyleStrategy(QFont::NoFontMerging);
    QFont shown = window_->font();
    shown.setStyleStrategy(QFont::NoFontMerging);
    const QFontInfo aliasFace(alias);
    const QFontInfo shownFace(shown);
    EXPECT_EQ(shownFace.family(), aliasFace.family());
    EXPECT_EQ(shownFace.styleName(), aliasFace.styleName());
    EXPECT_EQ(shownFace.pixelSize(), aliasFace.pixelSize());
    // A family the start did not place is given back as it is.
    EXPECT_EQ(ResolvedFamily(QStringLiteral("Monospace")), QStringLiteral("Monospace"));
}

TEST_F(MainHanFont, EveryTextOfBothLanguagesIsInTheWindowsFonts) {
    Open();
    FinishStart();
    EXPECT_EQ(CharactersMissingFromHanFont(window_.get()), QStringList());
    Trigger(kChineseCommand);
    QApplication::processEvents();
    EXPECT_EQ(CharactersMissingFromHanFont(window_.get()), QStringList());
    window_->grab();
    EXPECT_FALSE(MapsSystemIdeographs());
}

// The full view shows Chinese labels in the English window too.
TEST_F(MainHanFont, FullViewInEnglishDrawsItsChineseLabelsFromTheProgramFont) {
    Open();
    FinishStart();
    Trigger(kFullViewCommand);
    window_->grab();
    EXPECT_FALSE(MapsSystemIdeographs());
}

}  // namespace
