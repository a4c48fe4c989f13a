// "Layout Settings" on a page of a 1200 x 800 window: the form, the preview's pixels, what OK
// writes back and what Cancel leaves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <cstring>
#include <memory>
#include <string>

#include "dialog_app.h"
#include "dialogs/dialogShell.h"
#include "dialogs/tools/layoutDialog.h"
#include "dialogs/tools/layoutPreviewWidget.h"
#include "graphics/layoutManager.h"

namespace {

bool grey(QRgb p) { return qRed(p) == 128 && qGreen(p) == 128 && qBlue(p) == 128; }

// The inside of the current tab's rectangle (its antialiased outline aside) is grey, the
// insides of the other two are white.
::testing::AssertionResult grey_only_on(const QImage& image, const QRect rects[3], int current) {
    for (int i = 0; i < 3; ++i) {
        const QRect inside = rects[i].adjusted(2, 2, -2, -2);
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (i == current ? !grey(p) : p != qRgb(255, 255, 255))
                    return ::testing::AssertionFailure()
                           << "rectangle " << i << " at " << x << "," << y << ": " << std::hex << p;
            }
    }
    return ::testing::AssertionSuccess();
}

class LayoutDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        start_dialog_app();
        dialog_shell().repaint = [this] { ++repaints; };
        page.SetWindowRect(0, 0, 1200, 800);  // title, canvas and legend laid out from it
        page.SetPrimaryTitle("500 hPa");
        page.SetSecondaryTitle("08 UTC");
        page.SetLegendUnit("dagpm");
        page.UseGraphLayerTitle = true;
        page.UseMapGrid = false;
        page.LayoutView = 1;
        page.TitleLayerIndex = 2 << 16;
    }
    void TearDown() override {
        dialog.reset();
        dialog_shell().repaint = nullptr;
    }
    void open(layoutManager* l) {
        dialog.reset(new layoutDialog(l, nullptr));
        dialog->show();
        QApplication::processEvents();
    }
    template <class T>
    T* child(const char* name) {
        T* w = dialog->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QSpinBox* spin(const char* name) { return child<QSpinBox>(name); }
    void press(QDialogButtonBox::StandardButton which) {
        child<QDialogButtonBox>("buttonBox")->button(which)->click();
    }
    QImage preview() { return dialog->preview()->grab().toImage(); }
    // The preview's picture of a layout rectangle.
    bool fill_on(const QImage& image, int current, const tagLayoutRect* canvas = nullptr) {
        const layoutManager& l = dialog->workingCopy();
        const QRect rects[3] = {shown(l.TitleRect), shown(canvas ? *canvas : l.CanvasRect),
                                shown(l.LegendRect)};
        const ::testing::AssertionResult r = grey_only_on(image, rects, current);
        if (!r) ADD_FAILURE() << r.message();
        return bool(r);
    }
    QRect shown(const tagLayoutRect& r) {
        const QRect paper = layoutPreviewWidget::pageRect(
            dialog->workingCopy(), dialog->preview()->width(), dialog->preview()->height());
        return layoutPreviewWidget::mapped(dialog->workingCopy(), paper, r.x, r.y, r.width,
                                           r.height);
    }

    layoutManager page;
    std::unique_ptr<layoutDialog> dialog;
    int repaints = 0;
};

TEST_F(LayoutDialogTest, FormShowsThePageAndTheSwitchesItsEdits) {
    open(&page);
    EXPECT_EQ(dialog->windowTitle(), QString("Layout Settings"));
    QTabWidget* tabs = child<QTabWidget>("tabWidget_layoutSetup");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QString("Title"));
    EXPECT_EQ(tabs->tabText(1), QString("Canvas"));
    EXPECT_EQ(tabs->tabText(2), QString("Legend"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(spin("spinBox_canvasLeftMargin")->value(), page.CanvasRect.x);
    EXPECT_EQ(spin("spinBox_canvasTopMargin")->value(), page.CanvasRect.y);
    EXPECT_EQ(spin("spinBox_canvasWidth")->value(), 960);
    EXPECT_EQ(spin("spinBox_canvasHeight")->value(), 640);
    EXPECT_EQ(spin("spinBox_legendWidth")->value(), 20);
    EXPECT_EQ(spin("spinBox_titleHeight")->value(), page.TitleRect.height);
    EXPECT_EQ(child<QLineEdit>("lineEdit_primaryTitle")->text(), QString("500 hPa"));
    EXPECT_EQ(child<QLineEdit>("lineEdit_legendUnit")->text(), QString("dagpm"));
    QComboBox* style = child<QComboBox>("comboBox_legendStyle");
    EXPECT_EQ(style->count(), 5);
    EXPECT_EQ(style->currentIndex(), 2);
    EXPECT_EQ(style->itemText(4), QString("Blocks arranged in vertical direction"));
    for (const char* name :
         {"spinBox_titleLeftMargin", "spinBox_canvasWidth", "spinBox_legendHeight"})
        EXPECT_EQ(spin(name)->maximum(), 16384) << name;

    // Layer title on: title edits off; map grid off: axis edits on.
    QLineEdit* primary = child<QLineEdit>("lineEdit_primaryTitle");
    QLineEdit* secondary = child<QLineEdit>("lineEdit_secondaryTitle");
    QLineEdit* abscissa = child<QLineEdit>("lineEdit_abscissaContent");
    QLineEdit* ordinate = child<QLineEdit>("lineEdit_ordinateContent");
    EXPECT_FALSE(primary->isEnabled() || secondary->isEnabled());
    EXPECT_TRUE(abscissa->isEnabled() && ordinate->isEnabled());
    child<QCheckBox>("checkBox_useLayerTitle")->setChecked(false);
    EXPECT_TRUE(primary->isEnabled() && secondary->isEnabled());
    child<QCheckBox>("checkBox_useGridLineValues")->setChecked(true);
    EXPECT_FALSE(abscissa->isEnabled() || ordinate->isEnabled());
    EXPECT_TRUE(page.UseGraphLayerTitle);  // the switches reach the page only at OK
    EXPECT_FALSE(page.UseMapGrid);
}

// The page keeps the window's proportions; the current tab's rectangle is grey; a spin change
// moves it at once, a tab change moves the fill to that tab's rectangle.
TEST_F(LayoutDialogTest, PreviewFillsTheCurrentTabsRectangle) {
    open(&page);
    layoutPreviewWidget* view = dialog->preview();
    ASSERT_NE(view, nullptr);
    ASSERT_GT(view->width(), 100);
    const QRect paper = layoutPreviewWidget::pageRect(page, view->width(), view->height());
    ASSERT_FALSE(paper.isEmpty());
    EXPECT_EQ(paper.topLeft(), QPoint(0, 0));
    // 3:2 in a wider area: as high as the widget.
    EXPECT_EQ(paper.height(), view->height());
    EXPECT_NEAR(paper.width(), view->height() * 1.5, 1);
    QImage image = preview();
    EXPECT_EQ(image.pixel(paper.width() - 1, paper.height() / 2), qRgb(255, 255, 255));
    EXPECT_TRUE(fill_on(image, 0));

    child<QTabWidget>("tabWidget_layoutSetup")->setCurrentIndex(1);
    QApplication::processEvents();
    image = preview();
    EXPECT_TRUE(fill_on(image, 1));
    const QRect canvas = shown(page.CanvasRect);
    EXPECT_EQ(image.pixel(canvas.center()), qRgb(128, 128, 128));

    spin("spinBox_canvasWidth")->setValue(300);
    spin("spinBox_canvasLeftMargin")->setValue(600);
    EXPECT_EQ(dialog->workingCopy().CanvasRect.width, 300);
    EXPECT_EQ(page.CanvasRect.width, 960);  // the caller's page only at OK
    image = preview();
    const tagLayoutRect moved = {600, page.CanvasRect.y, 300, page.CanvasRect.height};
    EXPECT_TRUE(fill_on(image, 1, &moved));
    image.save(QString::fromStdString(dialog_output_dir() + "/layout_preview.png"));
    dialog->grab().save(QString::fromStdString(dialog_output_dir() + "/layout_dialog.png"));

    child<QTabWidget>("tabWidget_layoutSetup")->setCurrentIndex(2);
    QApplication::processEvents();
    EXPECT_TRUE(fill_on(preview(), 2));
}

// A window taller in proportion than the area gives a page as wide as the area; a window
// without size gives no page and no division by zero.
TEST_F(LayoutDialogTest, PageProportionsAndAZeroWindow) {
    layoutManager tall;
    tall.WindowRect = {0, 0, 400, 1600};
    EXPECT_EQ(layoutPreviewWidget::pageRect(tall, 300, 200), QRect(0, 0, 50, 200));
    tall.WindowRect = {0, 0, 1600, 400};
    EXPECT_EQ(layoutPreviewWidget::pageRect(tall, 300, 200), QRect(0, 0, 300, 75));
    layoutManager empty;
    empty.SetCanvasRect(10, 10, 100, 100);
    open(&empty);
    const QImage image = preview();
    int non_background = 0;
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) non_background += image.pixel(x, y) != background;
    EXPECT_EQ(non_background, 0);
    spin("spinBox_canvasWidth")->setValue(50);  // repaints without a page
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(empty.CanvasRect.width, 50);
}

// Cancel after changes leaves the main page exactly as it was.
TEST_F(LayoutDialogTest, CancelLeavesTheMainPage) {
    layoutManager& main = gMainWindowLayoutMan;
    main.SetWindowRect(0, 0, 1200, 800);
    main.SetPrimaryTitle("Z500");
    const layoutManager* before = &main;
    const tagLayoutRect canvas = main.CanvasRect, title = main.TitleRect;
    const bool use_title = main.UseGraphLayerTitle;
    char text[128];
    open(&main);
    spin("spinBox_canvasWidth")->setValue(333);
    spin("spinBox_titleTopMargin")->setValue(7);
    child<QCheckBox>("checkBox_useLayerTitle")->setChecked(!use_title);
    child<QLineEdit>("lineEdit_primaryTitle")->setText("changed");
    press(QDialogButtonBox::Cancel);
    EXPECT_EQ(repaints, 0);
    EXPECT_EQ(std::memcmp(&main.CanvasRect, &canvas, sizeof canvas), 0);
    EXPECT_EQ(std::memcmp(&main.TitleRect, &title, sizeof title), 0);
    EXPECT_EQ(main.UseGraphLayerTitle, use_title);
    before->GetPrimaryTitle(text);
    EXPECT_STREQ(text, "Z500");
    main.SetPrimaryTitle("");
}

// OK writes what the form edits and repaints; a wide canvas keeps its width; what the form does
// not edit (window, view mode, layer references) stays as the caller has it by then.
TEST_F(LayoutDialogTest, OkWritesTheFormAndKeepsTheRest) {
    page.SetCanvasRect(60, 120, 2560, 1400);
    open(&page);
    EXPECT_EQ(spin("spinBox_canvasWidth")->value(), 2560);
    spin("spinBox_legendHeight")->setValue(500);
    child<QCheckBox>("checkBox_useLayerTitle")->setChecked(false);
    child<QComboBox>("comboBox_legendStyle")->setCurrentIndex(4);
    child<QLineEdit>("lineEdit_ordinateContent")->setText("latitude");
    // Meanwhile the canvas is resized and a layer becomes the title.
    page.WindowRect = {0, 0, 3000, 1600};
    page.LayoutView = 0;
    page.TitleLayerIndex = 5 << 16;
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(page.CanvasRect.width, 2560);
    EXPECT_EQ(page.canvas.width, 2560);  // through SetCanvasRect
    EXPECT_EQ(page.LegendRect.height, 500);
    EXPECT_FALSE(page.UseGraphLayerTitle);
    EXPECT_EQ(page.LegendStyle, 4);
    EXPECT_STREQ(page.OrdinateText, "latitude");
    EXPECT_STREQ(page.PrimaryTitle, "500 hPa");
    EXPECT_EQ(page.WindowRect.width, 3000);
    EXPECT_EQ(page.WindowRect.height, 1600);
    EXPECT_EQ(page.LayoutView, 0);
    EXPECT_EQ(page.TitleLayerIndex, 5 << 16);
}

// Texts: the edits hold 127 characters, the page 127 bytes of UTF-8 cut between characters;
// a GBK layer name left as it was keeps its bytes.
TEST_F(LayoutDialogTest, LongChineseTitleIsCutBetweenCharacters) {
    page.SetSecondaryTitle("\xB8\xDF\xB6\xC8");  // GBK "height"
    open(&page);
    EXPECT_EQ(child<QLineEdit>("lineEdit_secondaryTitle")->text(),
              QString::fromUtf8("\xE9\xAB\x98\xE5\xBA\xA6"));
    child<QCheckBox>("checkBox_useLayerTitle")->setChecked(false);
    QLineEdit* primary = child<QLineEdit>("lineEdit_primaryTitle");
    EXPECT_EQ(primary->maxLength(), 127);
    const QString han = QString::fromUtf8("\xE9\xA3\x8E");  // one three-byte character
    primary->setText(han.repeated(200));
    EXPECT_EQ(primary->text().size(), 127);
    spin("spinBox_titleWidth")->setValue(400);  // reads the form into the copy
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(std::strlen(page.PrimaryTitle), 126u);
    EXPECT_EQ(QString::fromUtf8(page.PrimaryTitle), han.repeated(42));
    EXPECT_STREQ(page.SecondaryTitle, "\xB8\xDF\xB6\xC8");
}

}  // namespace
