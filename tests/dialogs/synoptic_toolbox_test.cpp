// The synoptic drawing toolbox: its 60 tool buttons, the tool code each hands the rubber-band
// view, and the colour, size and style controls of the line tools.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dialog_app.h"
#include "dialogs/colorButton.h"
#include "dialogs/dialogShell.h"
#include "dialogs/tools/SynopticscaleToolbox.h"

namespace {

// What the toolbox hands the rubber-band view, through the shell hooks.
struct DrawingState {
    int code = 0, changes = 0;
    unsigned color = 0;
    int width = 0, style = 0, handed = 0;
};

class SynopticToolboxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        start_dialog_app();
        dialog_shell().change_draw_state = [this](int code) {
            state.code = code;
            ++state.changes;
        };
        dialog_shell().set_line_attributes = [this](unsigned color, int width, int style) {
            state.color = color;
            state.width = width;
            state.style = style;
            ++state.handed;
        };
        box.reset(new SynopticscaleToolbox(nullptr));
        box->show();
    }
    void TearDown() override {
        box.reset();
        dialog_shell().change_draw_state = nullptr;
        dialog_shell().set_line_attributes = nullptr;
    }
    void click(int code) { QTest::mouseClick(box->toolButton(code), Qt::LeftButton); }
    template <class W>
    W* child(const char* name) const {
        return box->findChild<W*>(name);
    }
    bool shown(const char* name) const { return child<QWidget>(name)->isVisibleTo(box.get()); }
    // Which of the colour, size and style rows show.
    std::string rows() const {
        std::string r;
        r += shown("label_color") && shown("pushButton_symbolColor") ? "C" : "-";
        r += shown("label_size") && shown("horizontalSlider_symbolSize") ? "S" : "-";
        r += shown("label_style") && shown("comboBox_symbolStyle") ? "T" : "-";
        return r;
    }
    QString selection() const { return child<QLabel>("label_currentSelection")->text(); }
    QColor face() const { return button_color(child<QPushButton>("pushButton_symbolColor")); }

    DrawingState state;
    std::unique_ptr<SynopticscaleToolbox> box;
};

TEST_F(SynopticToolboxTest, SixtyButtonsInTheirGridEachSelectingItsCode) {
    EXPECT_EQ(box->windowTitle(), "Synoptic-Scale ToolBox");
    EXPECT_EQ(box->size(), QSize(192, 627));
    EXPECT_EQ(selection(), "");
    EXPECT_EQ(rows(), "---");
    // Rows (kind, colour) as the tools list them, five a row in code order.
    for (const tagToolButton& tool : kSynopticTools) {
        SCOPED_TRACE(tool.code);
        QPushButton* button = child<QPushButton>(tool.object_name);
        ASSERT_NE(button, nullptr) << tool.object_name;
        EXPECT_EQ(button, box->toolButton(tool.code));
        const int i = tool.code - 101;
        EXPECT_EQ(button->geometry(), QRect(2 + 38 * (i % 5), 2 + 38 * (i / 5), 36, 36));
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(tool.tip));
        EXPECT_FALSE(button->icon().isNull()) << tool.icon;
        EXPECT_EQ(button->iconSize(), QSize(30, 30));
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        EXPECT_STREQ(box->tool(tool.code).name, tool.name);
        EXPECT_EQ(box->tool(tool.code).size, 2);
        const int before = state.code;
        click(tool.code);
        if (tool.code == 155) {
            EXPECT_EQ(state.code, before);  // the symbol button selects nothing
            EXPECT_EQ(selection(), QString(kSynopticTools[i - 1].name));
        } else {
            EXPECT_EQ(state.code, tool.code);
            EXPECT_EQ(selection(), QString(tool.name));
        }
    }
    // Tips and names differ in sense where the tools say so.
    EXPECT_EQ(box->toolButton(121)->toolTip(), QString::fromUtf8("雨加雪"));
    EXPECT_STREQ(box->tool(121).name, "Snow");
    EXPECT_EQ(box->toolButton(129)->toolTip(), QString::fromUtf8("轻沙暴"));
    EXPECT_STREQ(box->tool(130).name, "Light Sand Storm");
    EXPECT_EQ(box->tool(150).color, 0xFFFF00FFu);
    EXPECT_EQ(box->tool(146).color, 0xFF00FF00u);
    EXPECT_EQ(box->tool(148).color, 0xFFFF0000u);
    EXPECT_EQ(box->tool(152).color, 0xFFFF0000u);
    EXPECT_EQ(box->tool(101).color, 0xFFFFC000u);
}

TEST_F(SynopticToolboxTest, LineToolsHandTheirColourSizeAndStyle) {
    QSlider* size = child<QSlider>("horizontalSlider_symbolSize");
    QComboBox* style = child<QComboBox>("comboBox_symbolStyle");
    click(150);  // closed isoline: all three rows
    EXPECT_EQ(rows(), "CST");
    EXPECT_EQ(face(), QColor(0xFF, 0x00, 0xFF));
    EXPECT_EQ(size->value(), 2);
    EXPECT_EQ(style->currentIndex(), 0);
    EXPECT_EQ(state.color, 0xFFFF00FFu);
    EXPECT_EQ(state.width, 2);
    EXPECT_EQ(state.style, 0);
    size->setValue(4);
    EXPECT_EQ(box->tool(150).size, 4);
    EXPECT_EQ(state.width, 4);
    click(156);  // isoline: its own size
    EXPECT_EQ(size->value(), 2);
    EXPECT_EQ(state.width, 2);
    click(150);
    EXPECT_EQ(size->value(), 4);
    EXPECT_EQ(state.width, 4);
    style->setCurrentIndex(1);
    EXPECT_EQ(box->tool(150).style, 1);
    EXPECT_EQ(state.style, 1);
    // A plain tool hides the rows and leaves the line attributes alone.
    const int handed = state.handed;
    click(112);
    EXPECT_EQ(rows(), "---");
    EXPECT_EQ(selection(), "Light Rain");
    EXPECT_EQ(state.code, 112);
    EXPECT_EQ(state.handed, handed);
    EXPECT_EQ(state.width, 4);
    EXPECT_EQ(box->currentTool(), &box->tool(150));
    click(146);  // arrow line: only the green colour button
    EXPECT_EQ(rows(), "C--");
    EXPECT_EQ(face(), QColor(0, 0xFF, 0));
    EXPECT_EQ(state.color, 0xFF00FF00u);
}

TEST_F(SynopticToolboxTest, PickedColoursAreStoredWithoutAlpha) {
    SeamRecorder seams;
    click(101);  // wind calm: the colour row only, amber
    EXPECT_EQ(rows(), "C--");
    EXPECT_EQ(face(), QColor(0xFF, 0xC0, 0x00));
    const int handed = state.handed;
    EXPECT_EQ(handed, 0);  // colour tools do not touch the line attributes
    seams.answer = QColor(0, 0, 255);
    QTest::mouseClick(child<QPushButton>("pushButton_symbolColor"), Qt::LeftButton);
    EXPECT_EQ(seams.picks, 1);
    EXPECT_EQ(seams.initial, QColor(0xFF, 0xC0, 0x00));
    EXPECT_EQ(box->tool(101).color, 0x000000FFu);
    EXPECT_EQ(state.color, 0x000000FFu);
    EXPECT_EQ(state.width, 2);
    EXPECT_EQ(state.style, 0);
    EXPECT_EQ(face(), QColor(0, 0, 255));
    // A cancelled pick changes nothing.
    seams.answer = QColor();
    QTest::mouseClick(child<QPushButton>("pushButton_symbolColor"), Qt::LeftButton);
    EXPECT_EQ(box->tool(101).color, 0x000000FFu);
    EXPECT_EQ(state.handed, handed + 1);
}

TEST_F(SynopticToolboxTest, PictureWithAChineseTip) {
    click(150);
    QApplication::processEvents();
    QImage picture = box->grab().toImage();
    EXPECT_EQ(picture.size(), QSize(192, 627));
    picture.save(QString::fromStdString(dialog_output_dir() + "/synoptic_toolbox.png"));
    // The tip of the typhoon button, drawn with the form's font substitute.
    QLabel tip(QString::fromUtf8(kSynopticTools[39].tip));
    tip.setFont(box->font());
    tip.adjustSize();
    QImage text = tip.grab().toImage();
    text.save(QString::fromStdString(dialog_output_dir() + "/synoptic_toolbox_tip.png"));
    int ink = 0;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x) ink += qGray(text.pixel(x, y)) < 100;
    EXPECT_GT(ink, 20);  // glyphs, not empty boxes
}

}  // namespace
