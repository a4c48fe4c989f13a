/*
 * Runs the station-plot tab from one table, whose rows join a mask bit, a check box, a colour
 * button and a colour field. The constructor copies the layer's record into plot and fills the
 * form from it. Picked colours enter plot at once, the check boxes only through storePlotTab.
 * writeRecordToLayer copies the whole record, so storePlotTab has to run before it.
 */
#include "dialogs/layers2d/upperairOptionDialog.h"

#include <QCheckBox>
#include <QPushButton>

#include "layers/station/mGraphicLayerUpperair.h"
#include "ui_upperairOptionDialog.h"

namespace {

// The plot elements in the order of their bits in the element mask, each with its colour.
struct tagUpperairPlotElement {
    // Object names in the form, looked up with findChild; a name that differs from the form yields
    // null, which the callers do not test.
    const char* checkBox;
    const char* colorButton;
    unsigned int tagGraphicLayerUpperairParam::*color;
};

typedef tagGraphicLayerUpperairParam P;
// The row number is the bit number: wind is row 3, hence 0x08. Moving a row changes what a stored
// mask means.
const tagUpperairPlotElement kPlotElements[6] = {
    {"checkBox_showHeight", "pushButton_heightColor", &P::height_color},
    {"checkBox_showTemperature", "pushButton_temperatureColor", &P::temperature_color},
    {"checkBox_showDewpoint", "pushButton_dewpointColor", &P::depression_color},
    {"checkBox_showWind", "pushButton_windColor", &P::wind_color},
    {"checkBox_showStationId", "pushButton_stationIdColor", &P::id_color},
    {"checkBox_showStation", "pushButton_stationColor", &P::dot_color},
};

std::vector<tagAnalysedElement> upperair_elements() {
    return {{"Height", 1, 0x02},
            {"Temperature", 2, 0x04},
            {"Dewpoint Temperature", 4, 0x08},
            {"Isotachs", 8, 0x10}};
}

}  // namespace

upperairOptionDialog::upperairOptionDialog(mGraphicLayerUpperair* layer_,
                                           obj_analysis_param* oaDefaults,
                                           isoline_analysis_param* iaDefaults, QWidget* parent)
    : observationOptionDialog(layer_, oaDefaults, iaDefaults, upperair_elements(), nullptr, parent),
      ui(new Ui::upperairOptionDialog),
      layer(layer_),
      plot(layer_->param) {
    ui->setupUi(this);
    // e is captured by value, so each button keeps its own row after the loop ends.
    for (int e = 0; e < 6; ++e)
        connect(findChild<QPushButton*>(kPlotElements[e].colorButton), &QPushButton::clicked, this,
                [this, e] { pickColor(e); });
    ui->tabWidget_optionCategary->setTabText(0, tr("Element Selection"));
    upperairDataExchange(true);
    ui->tabWidget_optionCategary->setTabText(1, tr("Show by Level"));
    // The level filter is inert: the layer never sets it and the tab is not read back.
    ui->checkBox_showByLevel->setChecked(plot.show_by_level != 0);
    ui->tabWidget_optionCategary->setTabText(2, tr("Contour"));
    // Called here because a call from the base constructor would not reach this class's overrides,
    // and plot would not exist yet.
    startContourTab();
    ui->tabWidget_optionCategary->setCurrentIndex(0);
}

upperairOptionDialog::~upperairOptionDialog() = default;

void upperairOptionDialog::upperairDataExchange(bool toForm) {
    if (!toForm) {
        // The mask is rebuilt, so bits above 5 are dropped; height and wind alone give 0x01 | 0x08
        // = 0x09. Colours are not read here since pickColor has stored them.
        plot.show_flags = 0;
        for (int e = 0; e < 6; ++e)
            if (findChild<QCheckBox*>(kPlotElements[e].checkBox)->isChecked())
                plot.show_flags |= 1u << e;
        return;
    }
    for (int e = 0; e < 6; ++e) {
        findChild<QCheckBox*>(kPlotElements[e].checkBox)->setChecked(plot.show_flags & (1u << e));
        buttonStyle.show(findChild<QPushButton*>(kPlotElements[e].colorButton),
                         plot.*kPlotElements[e].color, palette());
    }
}

// element is a row of kPlotElements, 0 to 5, and is not checked.
void upperairOptionDialog::pickColor(int element) {
    unsigned int picked = 0;
    if (buttonStyle.pick(findChild<QPushButton*>(kPlotElements[element].colorButton), palette(),
                         picked))
        plot.*kPlotElements[element].color = picked;
}

void upperairOptionDialog::storePlotTab() { upperairDataExchange(false); }

// Fields without a control go back with the values they had when the dialog opened.
void upperairOptionDialog::writeRecordToLayer() { layer->param = plot; }

// Returns a reference into plot, so what is written through it reaches the layer with
// writeRecordToLayer.
unsigned int& upperairOptionDialog::contourMask() { return plot.contour_selector; }
