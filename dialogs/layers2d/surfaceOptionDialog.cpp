/*
 * Provides the surface-specific part of an observation dialog: the plot-element tab and the list
 * of analysed elements, while the contour tab is started through the base class. One table links
 * each plot element's check box, colour button, mask bit and colour field, and loops over it
 * replace separate code per element. Colour picks go into the plot copy at once, the check boxes
 * only in storePlotTab(). That call therefore has to come before writeRecordToLayer() copies the
 * record to the layer.
 */
#include "dialogs/layers2d/surfaceOptionDialog.h"

#include <QCheckBox>
#include <QPushButton>

#include "layers/station/mGraphicLayerSurface.h"
#include "ui_surfaceOptionDialog.h"

namespace {

// The plot elements in the order of their bits in the element mask. The six cloud elements
// share one colour, and so do the three weather elements.
struct tagSurfacePlotElement {
    // Object names as given in the form, looked up at run time with findChild(). A name that does
    // not match gives a null pointer, which the loops use without a test, so rename both sides
    // together.
    const char* checkBox;
    const char* colorButton;
    // A pointer to member, so that one statement can read or set the right field of the plot
    // record, and several rows can name the same field.
    unsigned int tagGraphicLayerSurfaceParam::*color;
};

typedef tagGraphicLayerSurfaceParam P;
// The row number is the bit number in show_flags: row 0 is bit 0 (value 1), row 16 is bit 16
// (value 65536). Moving a row would change the meaning of flags that a layer already holds.
const tagSurfacePlotElement kPlotElements[17] = {
    {"checkBox_showWind", "pushButton_windColor", &P::wind_color},
    {"checkBox_showCloudHighForm", "pushButton_chfColor", &P::cloud_color},
    {"checkBox_showTemperature", "pushButton_temperatureColor", &P::temperature_color},
    {"checkBox_showCloudMidForm", "pushButton_cmfColor", &P::cloud_color},
    {"checkBox_showSeaLevelPressure", "pushButton_pressureColor", &P::pressure_color},
    {"checkBox_showWPP", "pushButton_wppColor", &P::weather_color},
    {"checkBox_showTotalCloudAmount", "pushButton_tcaColor", &P::cloud_color},
    {"checkBox_showPressureVar3H", "pushButton_pressureVar3HColor", &P::pressure_change_color},
    {"checkBox_showVisibility", "pushButton_visibilityColor", &P::visibility_color},
    {"checkBox_showCloudLowForm", "pushButton_clfColor", &P::cloud_color},
    {"checkBox_showWPP1", "pushButton_wpp1Color", &P::weather_color},
    {"checkBox_showWPP2", "pushButton_wpp2Color", &P::weather_color},
    {"checkBox_showDewpoint", "pushButton_dewpointColor", &P::dew_point_color},
    {"checkBox_showCloudLowAmount", "pushButton_claColor", &P::cloud_color},
    {"checkBox_showPrecipitation6H", "pushButton_precipitation6HColor", &P::precipitation_color},
    {"checkBox_showCloudLowHeight", "pushButton_clhColor", &P::cloud_color},
    {"checkBox_showStation", "pushButton_stationColor", &P::id_color},
};
// Bits 0 to 16 set, 131071 in all. It limits the all and none tests to bits that have a check box.
const unsigned int kAllElements = (1u << 17) - 1;

// The base constructor needs this list before any member of the derived class exists, so a free
// function builds it. The last number of each row is a single bit with gaps in the sequence, so it
// cannot be computed from the row position.
std::vector<tagAnalysedElement> surface_elements() {
    return {{"Pressure", 0, 0x01},
            {"Temperature", 2, 0x04},
            {"Dewpoint Temperature", 4, 0x08},
            {"Isotachs", 8, 0x10},
            {"Precipitation 6H", 30, 0x80}};
}

}  // namespace

surfaceOptionDialog::surfaceOptionDialog(mGraphicLayerSurface* layer_,
                                         obj_analysis_param* oaDefaults,
                                         isoline_analysis_param* iaDefaults, QWidget* parent)
    : observationOptionDialog(layer_, oaDefaults, iaDefaults, surface_elements(),
                              "surfaceOptionDialog", parent),
      ui(new Ui::surfaceOptionDialog),
      layer(layer_),
      plot(layer_->param) {
    // Has to come before every findChild() below, since it creates the widgets.
    ui->setupUi(this);
    // The colour buttons have no slots of their own: one table drives them.
    for (int e = 0; e < 17; ++e)
        connect(findChild<QPushButton*>(kPlotElements[e].colorButton), &QPushButton::clicked, this,
                [this, e] { pickColor(e); });
    ui->tabWidget_optionCategary->setTabText(0, tr("Element Selection"));
    surfaceDataExchange(true);
    ui->tabWidget_optionCategary->setTabText(1, tr("Show by Level"));
    // The level filter is inert: the layer never sets it and the tab is not read back.
    ui->checkBox_showByLevel->setChecked(plot.show_by_level != 0);
    ui->tabWidget_optionCategary->setTabText(2, tr("Contour"));
    // Called here and not in the base constructor, because virtual calls such as contourMask()
    // reach this class's versions only once its own constructor body is running.
    startContourTab();
    ui->tabWidget_optionCategary->setCurrentIndex(0);
}

surfaceOptionDialog::~surfaceOptionDialog() = default;

void surfaceOptionDialog::surfaceDataExchange(bool toForm) {
    if (!toForm) {
        // Starting from zero drops any bit above 16. Colours are not read here, as pickColor() has
        // already stored them.
        plot.show_flags = 0;
        for (int e = 0; e < 17; ++e)
            if (findChild<QCheckBox*>(kPlotElements[e].checkBox)->isChecked())
                plot.show_flags |= 1u << e;
        return;
    }
    for (int e = 0; e < 17; ++e) {
        // Flags of 5 check rows 0 and 2, wind and temperature.
        findChild<QCheckBox*>(kPlotElements[e].checkBox)->setChecked(plot.show_flags & (1u << e));
        buttonStyle.show(findChild<QPushButton*>(kPlotElements[e].colorButton),
                         plot.*kPlotElements[e].color, palette());
    }
    // A partial selection leaves both boxes unchecked; 131071 checks the first and 0 the second.
    ui->checkBox_selectAll->setChecked((plot.show_flags & kAllElements) == kAllElements);
    ui->checkBox_clearAll->setChecked((plot.show_flags & kAllElements) == 0);
}

// Writes the field named in the table row, so a colour picked for one cloud element applies to all
// six that share it.
void surfaceOptionDialog::pickColor(int element) {
    unsigned int picked = 0;
    if (buttonStyle.pick(findChild<QPushButton*>(kPlotElements[element].colorButton), palette(),
                         picked))
        plot.*kPlotElements[element].color = picked;
}

void surfaceOptionDialog::on_checkBox_selectAll_clicked() {
    // Unchecking the box does nothing to the elements. setChecked() emits no clicked(), so this
    // slot and the one for clearing do not set each other off.
    if (!ui->checkBox_selectAll->isChecked()) return;
    for (const tagSurfacePlotElement& e : kPlotElements)
        findChild<QCheckBox*>(e.checkBox)->setChecked(true);
    ui->checkBox_clearAll->setChecked(false);
}

void surfaceOptionDialog::on_checkBox_clearAll_clicked() {
    if (!ui->checkBox_clearAll->isChecked()) return;
    for (const tagSurfacePlotElement& e : kPlotElements)
        findChild<QCheckBox*>(e.checkBox)->setChecked(false);
    ui->checkBox_selectAll->setChecked(false);
}

void surfaceOptionDialog::storePlotTab() { surfaceDataExchange(false); }

void surfaceOptionDialog::writeRecordToLayer() { layer->param = plot; }

// Returns a reference into the plot copy, so a change made through it travels to the layer with
// writeRecordToLayer().
unsigned int& surfaceOptionDialog::contourMask() { return plot.contour_selector; }
