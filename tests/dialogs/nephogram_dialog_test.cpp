// The satellite image palette dialog on a counting single image layer and on a multichannel
// fake of two channels, one of them with a 300-character name.
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "dialog_app.h"
#include "dialog_fixture.h"
#include "dialogs/dialogShell.h"
#include "dialogs/layers2d/ColorRampDelegate.h"
#include "dialogs/layers2d/nephogramOptionDialog.h"
#include "layers/images/mGraphicLayerMultichannelNephogram.h"
#include "layers/images/mGraphicLayerNephogram.h"
#include "layers/layer_fixture.h"
#include "util/mPalette.h"

namespace {

// Tests the palette dialog without drawing satellite images, by giving it layers whose
// image-building methods only count their calls. The tests open the dialog on such a layer, click
// palette families and rows, press a dialog button and then compare the layer's parameters and
// counters. That separates a change that was written from one that also caused a rebuild. The last
// test goes the other way and compares the drawn list rows with the colour ramps of their
// palettes.
class CountingImage : public mGraphicLayerNephogram {
  public:
    CountingImage() : mGraphicLayerNephogram("image") {}
    void create_tex_image() override {}
    void GenBatchList() override { ++rebuilds; }
    int rebuilds = 0;
};

// A layer of two channels, infrared with palette 3 and water vapour with palette 5, the first one
// shown. The palettes differ in family and number, so a mix-up of the channels shows in the
// dialog.
class FakeChannels : public mGraphicLayerMultichannelNephogram {
  public:
    FakeChannels() : mGraphicLayerMultichannelNephogram("channels") {
        add_channel(tagGraphicNephogramParam(PALETTE_THEME_INFRARED, 3));
        add_channel(tagGraphicNephogramParam(PALETTE_THEME_WATERVAPOUR, 5));
        param.shown = 0;
    }
    void create_tex_images() override {}
    // Counts the request and returns no image, so a test can tell how many channels were rebuilt.
    mGraphicImage2D* create_one_tex_image(int) override {
        ++builds;
        return nullptr;
    }
    // Channel 1 has a name far longer than any buffer a dialog keeps.
    char* getChannelName(char* buffer, size_t size, int channel) const override {
        // Null for a missing buffer, a zero size or a channel other than 0 and 1.
        if (!buffer || size == 0 || channel < 0 || channel > 1) return nullptr;
        const std::string name = channel == 0 ? std::string("IR1") : std::string(300, 'w');
        // snprintf writes at most size - 1 characters and the terminator, so the 300-character
        // name is cut to fit.
        std::snprintf(buffer, size, "%s", name.c_str());
        return buffer;
    }
    int builds = 0;
};

class NephogramDialogTest : public DialogFixture<nephogramOptionDialog> {
  protected:
    // The template keeps the layer's own static type up to the constructor call, where the
    // overload is chosen by it.
    template <class Layer>
    void open(Layer* layer) {
        // The new dialog is built before the former one is deleted. Widgets fetched earlier belong
        // to the deleted one, so they must be looked up again after a second open.
        dialog.reset(new nephogramOptionDialog(layer, nullptr));
        dialog->show();
    }
    QListWidget* list() { return child<QListWidget>("listWidget_paletteList"); }
    QString selected() {
        // An empty text stands for a list without a current row.
        QListWidgetItem* item = list()->currentItem();
        return item ? item->text() : QString();
    }
    bool checked(const char* name) { return child<QRadioButton>(name)->isChecked(); }
    void click(const char* name) { child<QAbstractButton>(name)->click(); }
};

TEST_F(NephogramDialogTest, FamiliesAndPalettesOfASingleImage) {
    CountingImage image;
    image.param = tagGraphicNephogramParam(PALETTE_THEME_VISIBILITY, 7);
    open(&image);
    EXPECT_EQ(dialog->windowTitle(), QString("Nephogram Options"));
    EXPECT_TRUE(checked("radioButton_palVisibility"));
    EXPECT_EQ(list()->count(), 10);
    // Palette 7 of the visibility family is preselected from the layer's parameters.
    EXPECT_EQ(selected(), QString("V-07"));
    QComboBox* channels = child<QComboBox>("comboBox_shownChannel");
    // A single image has no channels to choose from, so the box is empty and disabled.
    EXPECT_FALSE(channels->isEnabled());
    EXPECT_EQ(channels->count(), 0);

    click("radioButton_palRadar");
    EXPECT_EQ(selected(), QString("R-00"));
    click("radioButton_palVisibility");
    // Changing the family starts at its first palette; the 7 the dialog opened with does not come
    // back.
    EXPECT_EQ(selected(), QString("V-00"));
    list()->setCurrentRow(4);
    click("radioButton_palVisibility");  // the shown family keeps its palette
    EXPECT_EQ(selected(), QString("V-04"));
    click("radioButton_palBD2E");
    // This family has a single palette, so the list shrinks from ten rows to one.
    ASSERT_EQ(list()->count(), 1);
    EXPECT_EQ(selected(), QString("BD-2E"));
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(image.param, tagGraphicNephogramParam(PALETTE_THEME_VALUED, 0));
    EXPECT_EQ(image.rebuilds, 1);
    EXPECT_EQ(repaints, 1);
    // Unchanged: OK rebuilds nothing; Cancel writes nothing.
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(image.rebuilds, 1);
    // Opened again to show that the applied palette is what the dialog now reads from the layer.
    open(&image);
    EXPECT_EQ(selected(), QString("BD-2E"));
    // Leaves an unapplied choice behind, so that Cancel has something to drop.
    click("radioButton_palInfrored");
    press(QDialogButtonBox::Cancel);
    EXPECT_EQ(image.param, tagGraphicNephogramParam(PALETTE_THEME_VALUED, 0));
}

TEST_F(NephogramDialogTest, OkWithoutChangesRebuildsNoImage) {
    CountingImage image;
    image.param = tagGraphicNephogramParam(PALETTE_THEME_WATERVAPOUR, 9);
    open(&image);
    EXPECT_EQ(selected(), QString("W-09"));
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(image.rebuilds, 0);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(NephogramDialogTest, ChannelsKeepTheirOwnPalettes) {
    FakeChannels layer;
    open(&layer);
    QComboBox* channels = child<QComboBox>("comboBox_shownChannel");
    EXPECT_TRUE(channels->isEnabled());
    ASSERT_EQ(channels->count(), 2);
    EXPECT_EQ(channels->itemText(0), QString("IR1"));
    // The long name is cut to the dialog's buffer, not written past it.
    EXPECT_EQ(channels->itemText(1), QString(nephogramOptionDialog::kChannelNameSize - 1, 'w'));
    EXPECT_TRUE(checked("radioButton_palInfrored"));
    EXPECT_EQ(selected(), QString("I-03"));

    click("radioButton_palRadar");  // not applied: dropped by the channel switch
    // Switching the channel loads family and palette from that channel's stored parameters.
    channels->setCurrentIndex(1);
    EXPECT_TRUE(checked("radioButton_palWaterVapor"));
    EXPECT_EQ(selected(), QString("W-05"));
    press(QDialogButtonBox::Ok);
    // OK writes the newly shown channel, while both palettes stay as they were.
    EXPECT_EQ(layer.param.shown, 1);
    EXPECT_EQ(layer.param.palettes[0], tagGraphicNephogramParam(PALETTE_THEME_INFRARED, 3));
    EXPECT_EQ(layer.param.palettes[1], tagGraphicNephogramParam(PALETTE_THEME_WATERVAPOUR, 5));
    EXPECT_EQ(layer.builds, 0);  // no OnPaletteChanged

    // A new palette for the shown channel rebuilds that channel only.
    open(&layer);
    EXPECT_EQ(channels = child<QComboBox>("comboBox_shownChannel"), channels);
    EXPECT_EQ(channels->currentIndex(), 1);
    list()->setCurrentRow(2);
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(layer.param.palettes[1], tagGraphicNephogramParam(PALETTE_THEME_WATERVAPOUR, 2));
    // Exactly one image is asked for, although the layer has two channels.
    EXPECT_EQ(layer.builds, 1);
    EXPECT_EQ(repaints, 1);
}

// The palette rows as drawn: each column of a row's ramp is a colour of its palette, in order.
void expect_row_shows_palette(QListWidget* list, int row, enum_palette_theme family, int index) {
    const QImage shot = list->viewport()->grab().toImage();
    const QRect r = list->visualItemRect(list->item(row));
    // The selection comes first because the ramp is asked for by family only and takes the palette
    // selected in it.
    mcolor_select_palette(family, index);
    const QImage ramp = nephogram_palette_ramp(family);
    const int left = r.left() + 2, width = r.width() - 5;  // inside the frame lines
    const int y = r.top() + r.height() / 2;
    int matched = 0;
    for (int x = 0; x < width; ++x) {
        // Maps a screen column to a ramp column. In a row 103 pixels wide, 98 columns are checked
        // and the divisor is 100, so x = 0 reads at 1/100 of the ramp and x = 97 at 98/100.
        const int source = (x + 1) * kRampWidth / (r.width() - 3);
        bool found = false;
        // One ramp column to either side is accepted for rounding in the scaling, clipped to the
        // ends of the ramp.
        for (int s = std::max(0, source - 1); s <= std::min(kRampWidth - 1, source + 1); ++s)
            found = found || shot.pixel(left + x, y) == ramp.pixel(s, 0);
        matched += found;
        EXPECT_TRUE(found) << "column " << x;
        // Stops at the first wrong column, so a bad row gives one message and not one for each
        // pixel. The final count then tells how far the match went.
        if (!found) break;
    }
    EXPECT_EQ(matched, width);
}

TEST_F(NephogramDialogTest, PaletteRowsShowThePalettesColours) {
    CountingImage image;
    image.param = tagGraphicNephogramParam(PALETTE_THEME_VISIBILITY, 7);
    open(&image);
    dialog->resize(412, 320);
    // Lets the resize and layout take effect before the widgets are grabbed.
    QApplication::processEvents();
    dialog->grab().save(
        QString::fromStdString(dialog_output_dir() + "/nephogram_dialog_visibility.png"));
    {
        // Names the palette in failures reported from inside the shared helper.
        SCOPED_TRACE("V-07");
        expect_row_shows_palette(list(), 7, PALETTE_THEME_VISIBILITY, 7);
    }
    click("radioButton_palBD2E");
    QApplication::processEvents();
    dialog->grab().save(QString::fromStdString(dialog_output_dir() + "/nephogram_dialog_bd2e.png"));
    {
        SCOPED_TRACE("BD-2E");
        expect_row_shows_palette(list(), 0, PALETTE_THEME_VALUED, 0);
    }
}

}  // namespace
