/*
 * Edits the global projection proj_param, the map's display parameters and its theme colours in
 * one form. The constructor loads all three; colour edits collect in colours_, a private copy, and
 * reach the map only through applyChanges(). That method checks the input first, then renews the
 * projection, and writes theme, colours and map parameters only once the projection has been
 * accepted. apply() and accept() both go through it and repaint on success.
 */
#include "dialogs/tools/mapProjectionDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QRectF>

#include <algorithm>
#include <cfloat>

#include "dialogs/dialogSeams.h"
#include "dialogs/dialogShell.h"
#include "dialogs/dialogText.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "map/core/mMapCountries.h"
#include "map/core/mMapProjection.h"
#include "map/core/mMapProvinces.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "ui_mapProjectionDialog.h"

namespace {

// China's own box, for its province row 0 ("All").
constexpr float kChinaWest = 60, kChinaSouth = 8, kChinaEast = 150, kChinaNorth = 64;

// Returns the table row, which is also the row in the country list, or -1 for an unknown code.
int country_row(int code) {
    for (int row = 0; row < MAP_COUNTRY_COUNT; ++row)
        if (mMapCountries[row].code == code) return row;
    return -1;
}

// The box of a province of China from the outlines of the map's country file.
bool province_box(const mGraphicMap* map, int province, QRectF* box) {
    // The limits start inverted, so a province without any points leaves west above east and fails
    // the test below. The caller's box is then left as it was.
    float west = FLT_MAX, east = -FLT_MAX, south = FLT_MAX, north = -FLT_MAX;
    for (const tag_mapline& line : map->country_map.raw_lines) {
        if (line.region != province) continue;
        for (const tag_mappoint& p : line.points) {
            west = std::min(west, p.x), east = std::max(east, p.x);
            south = std::min(south, p.y), north = std::max(north, p.y);
        }
    }
    // Strict comparisons also reject a box without width or height. The accepted box has its top
    // at the north edge and a negative height, because latitude grows upwards.
    if (!(west < east && south < north)) return false;
    *box = QRectF(west, north, double(east) - west, double(south) - north);
    return true;
}

}  // namespace

// A null map is allowed: the form then shows the default parameters, and applyChanges() still
// handles the projection and the theme. The slots named on_..._... are connected by setupUi(), so
// filling the country list below already runs some of them.
mapProjectionDialog::mapProjectionDialog(mGraphicMap* map, QWidget* parent)
    : QDialog(parent), ui(new Ui::mapProjectionDialog), map_(map) {
    ui->setupUi(this);
    connect(ui->buttonBox->button(QDialogButtonBox::Apply), SIGNAL(clicked()), this, SLOT(apply()));
    // These buttons share one slot, which finds the clicked one through sender().
    for (QPushButton* b :
         {ui->pushButton_colorLandFill, ui->pushButton_colorLandBorder, ui->pushButton_colorOcean,
          ui->pushButton_colorGrid, ui->pushButton_colorCountry, ui->pushButton_colorWorldAdm,
          ui->pushButton_colorRiver, ui->pushButton_colorProvince, ui->pushButton_colorCounty,
          ui->pushButton_colorCity})
        connect(b, SIGNAL(clicked()), this, SLOT(on_pushButton_colorXXX_clicked()));
    show_projection();
    const tagGraphicMapParam param = map_ ? map_->get_map_graph_param() : tagGraphicMapParam();
    for (int row = 0; row < MAP_COUNTRY_COUNT; ++row)
        ui->comboBox_countryRegion->addItem(QString::fromLatin1(mMapCountries[row].name));
    // A country the table does not know opens on "World": no row is ever unselected.
    ui->comboBox_countryRegion->setCurrentIndex(std::max(0, country_row(param.ShowCountry)));
    // The list must hold this country's provinces before a row is chosen, since refilling it
    // clears the selection.
    SetProvinceContent(mMapCountries[ui->comboBox_countryRegion->currentIndex()].code);
    // ShowProvince holds the province number; the list shows table rows.
    const int province_row = find_province_row(param.ShowCountry, param.ShowProvince);
    // A province number missing from the table opens on the first row.
    ui->comboBox_singleProvince->setCurrentIndex(std::max(0, province_row));
    ui->comboBox_mapTiles->setCurrentIndex(param.MapTileResource);
    ui->checkBox_showTerrain->setChecked(param.ShowTerrain);
    ui->checkBox_showWorldBorder->setChecked(param.ShowWorldBorder);
    ui->checkBox_shadeCountriesRegions->setChecked(param.ShadeWorldRegions);
    ui->checkBox_shadeProvince->setChecked(param.ShadeProvince);
    ui->checkBox_showCounty->setChecked(param.ShowCounty);
    ui->checkBox_showSouthChinaSea->setChecked(param.ShowChinaSouthSea);
    ui->checkBox_showGrid->setChecked(param.ShowLonLatGrid);
    ui->checkBox_drawInProvince->setChecked(param.DrawInProvince);
    ui->checkBox_showCities->setChecked(param.ShowCity);
    ui->checkBox_showScale->setChecked(param.ShowScale);
    show_number(ui->lineEdit_terrainVerticalScale, param.TerrainVerticalScale, 1);
    show_number(ui->lineEdit_gridLonInterval, param.GridLonInterval, 0.01);
    show_number(ui->lineEdit_gridLatInterval, param.GridLatInterval, 0.01);
    // Blocked so that choosing the row does not run the theme slot, which would load that theme's
    // colours; the colours shown at opening are the map's current ones, read below.
    ui->comboBox_mapTheme->blockSignals(true);
    ui->comboBox_mapTheme->setCurrentIndex(int(mGraphicComponent::theme));
    ui->comboBox_mapTheme->blockSignals(false);
    if (map_) colours_ = *map_->GetCurrentMapColor();
    PaintThemeColorButtons(colours_);
}

// ui is a plain pointer owned by the dialog, so it has to be deleted here.
mapProjectionDialog::~mapProjectionDialog() { delete ui; }

void mapProjectionDialog::show_projection() {
    // Projection types count from 1 and list rows from 0: type 3 is row 2, and applyChanges() adds
    // the 1 back. Types below 1 show the first row.
    ui->comboBox_projectionType->setCurrentIndex(std::max(0, proj_param.ProjectionType - 1));
    show_number(ui->lineEdit_projectionLatitude, proj_param.ProjectionCenterLat, 1e-4);
    show_number(ui->lineEdit_projectionLongitude, proj_param.ProjectionCenterLon, 1e-4);
}

// Falls back to the first table row when nothing is selected, so the result is always a code from
// the table.
int mapProjectionDialog::selected_country_code() const {
    const int row = ui->comboBox_countryRegion->currentIndex();
    return mMapCountries[row >= 0 && row < MAP_COUNTRY_COUNT ? row : 0].code;
}

// A country without a table only disables the list; the previous country's entries stay in it.
// That is why applyChanges() tests isEnabled() before it trusts the selected row. Rows are added
// in table order, because row numbers are later turned back into province numbers.
void mapProjectionDialog::SetProvinceContent(int countryCode) {
    int count = 0;
    const tagMapProvince* table = get_province_table(countryCode, &count);
    if (!table) {
        ui->comboBox_singleProvince->setEnabled(false);
        return;
    }
    ui->comboBox_singleProvince->clear();
    for (int row = 0; row < count; ++row)
        ui->comboBox_singleProvince->addItem(QString::fromWCharArray(table[row].name));
    ui->comboBox_singleProvince->setEnabled(true);
}

// The pairs of button and field must match those in colour_field(). Note the names: colorCountry
// shows MyCountry, while colorWorldAdm shows Country.
void mapProjectionDialog::PaintThemeColorButtons(tagMapColor& c) {
    style_.show(ui->pushButton_colorLandFill, c.LandFill, palette());
    style_.show(ui->pushButton_colorLandBorder, c.LandBorder, palette());
    style_.show(ui->pushButton_colorOcean, c.Ocean, palette());
    style_.show(ui->pushButton_colorGrid, c.Grid, palette());
    style_.show(ui->pushButton_colorCountry, c.MyCountry, palette());
    style_.show(ui->pushButton_colorWorldAdm, c.Country, palette());
    style_.show(ui->pushButton_colorRiver, c.River, palette());
    style_.show(ui->pushButton_colorProvince, c.Province, palette());
    style_.show(ui->pushButton_colorCounty, c.County, palette());
    style_.show(ui->pushButton_colorCity, c.City, palette());
}

// Returns a pointer into colours_, so writing through it changes the dialog's copy and not the
// map. A button outside the ten, or a null one, gives nullptr, which the caller must check.
unsigned int* mapProjectionDialog::colour_field(QPushButton* b) {
    if (b == ui->pushButton_colorLandFill) return &colours_.LandFill;
    if (b == ui->pushButton_colorLandBorder) return &colours_.LandBorder;
    if (b == ui->pushButton_colorOcean) return &colours_.Ocean;
    if (b == ui->pushButton_colorGrid) return &colours_.Grid;
    if (b == ui->pushButton_colorCountry) return &colours_.MyCountry;
    if (b == ui->pushButton_colorWorldAdm) return &colours_.Country;
    if (b == ui->pushButton_colorRiver) return &colours_.River;
    if (b == ui->pushButton_colorProvince) return &colours_.Province;
    if (b == ui->pushButton_colorCounty) return &colours_.County;
    if (b == ui->pushButton_colorCity) return &colours_.City;
    return nullptr;
}

void mapProjectionDialog::on_pushButton_colorXXX_clicked() {
    QPushButton* button = qobject_cast<QPushButton*>(sender());
    unsigned int* field = colour_field(button);
    unsigned int picked = 0;
    // The colour is stored only when pick() returns true; otherwise the field keeps its old value.
    if (field && style_.pick(button, palette(), picked)) *field = picked;
}

void mapProjectionDialog::on_comboBox_countryRegion_currentIndexChanged(int index) {
    // A combo box reports -1 when it has no selection, which must not index the table.
    if (index < 0 || index >= MAP_COUNTRY_COUNT) return;
    SetProvinceContent(mMapCountries[index].code);
    // A row chosen for the previous country means nothing in the new list, so the selection starts
    // again at the top.
    ui->comboBox_singleProvince->setCurrentIndex(0);
}

// Choosing a theme replaces the colours edited so far with a copy of that theme's set. The active
// theme itself changes only in applyChanges().
void mapProjectionDialog::on_comboBox_mapTheme_currentIndexChanged(int index) {
    if (!map_ || index < 0) return;
    colours_ = *map_->GetMapColorByTheme(index);
    PaintThemeColorButtons(colours_);
}

void mapProjectionDialog::on_pushButton_restoreDefaultColors_clicked() {
    if (!map_) return;
    // Uses the theme selected in the list, which may not have been applied yet.
    colours_ = map_->GetDefaultMapColor(ui->comboBox_mapTheme->currentIndex());
    PaintThemeColorButtons(colours_);
}

// All input is checked before the first write, so a bad centre or interval changes nothing. A
// projection refused later is rolled back before theme, colours or map parameters are touched.
bool mapProjectionDialog::applyChanges() {
    const int type = ui->comboBox_projectionType->currentIndex() + 1;
    const float lon = float(read_number(ui->lineEdit_projectionLongitude));
    const float lat = float(read_number(ui->lineEdit_projectionLatitude));
    const float grid_lon = float(read_number(ui->lineEdit_gridLonInterval));
    const float grid_lat = float(read_number(ui->lineEdit_gridLatInterval));
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    // The interval test below works the same way.
    if (!(lon >= -180 && lon <= 180 && lat >= -90 && lat <= 90)) {
        dialog_seams().message(tr("Invalid projection parameters"));
        return false;
    }
    if (!(grid_lon > 0 && grid_lat > 0)) {
        dialog_seams().message(tr("Invalid graticule interval"));
        return false;
    }
    // Kept both to detect a change and to restore the old projection if the new one is refused.
    const micapsproj_param previous = proj_param;
    proj_param.ProjectionType = type;
    proj_param.ProjectionCenterLon = lon;
    proj_param.ProjectionCenterLat = lat;
    const int theme = ui->comboBox_mapTheme->currentIndex();
    const int code = selected_country_code();
    const tagGraphicMapParam old = map_ ? map_->get_map_graph_param() : tagGraphicMapParam();
    const bool country_changed = code != old.ShowCountry;
    if (country_changed || proj_param != previous) {
        if (country_changed) {
            // Runs after the typed values are stored, so whatever it sets in proj_param wins over
            // them. show_projection() then puts the result into the form.
            set_map_projection(code);
            show_projection();
        }
        // In this view the projection is not renewed and no layer is told of a change; the new
        // values just stay in proj_param.
        const bool globe = dialog_shell().view_dimension && dialog_shell().view_dimension() == 2;
        if (!globe) {
            // A centre the projection library refuses keeps the previous projection.
            if (dialog_shell().renew_projection && !dialog_shell().renew_projection()) {
                // The old values must be back before the second renew_projection(), which then
                // brings the projection in use back to them. The form is refreshed only if the
                // country change had overwritten it; otherwise the refused numbers stay visible
                // for correction. The map still has its old country, so a further attempt counts
                // as a country change again.
                proj_param = previous;
                if (country_changed) show_projection();
                dialog_shell().renew_projection();
                dialog_seams().message(tr("Invalid projection parameters"));
                return false;
            }
            // Reached only when the renewal succeeded or no renewal hook is set, so nothing is
            // told of a projection that was refused.
            if (map_) map_->OnProjChange();
            gl_man.OnProjChange();
        }
        if (country_changed && dialog_shell().restore_home_view) dialog_shell().restore_home_view();
    }
    mGraphicComponent::theme = tagGraphicsTheme(theme);
    gl_man.set_graphics_theme(tagGraphicsTheme(theme));
    if (map_) map_->SetCurrentMapColor(colours_);

    // Starts from the map's present parameters, so fields the form does not show keep their
    // values.
    tagGraphicMapParam p = old;
    p.ShowCountry = code;
    const int province_row = std::max(0, ui->comboBox_singleProvince->currentIndex());
    // The selected row is turned into a province number. A disabled list or a row without a number
    // gives 0, which stands for the whole country.
    p.ShowProvince = ui->comboBox_singleProvince->isEnabled()
                         ? std::max(0, province_number_of_row(code, province_row))
                         : 0;
    p.MapTileResource = ui->comboBox_mapTiles->currentIndex();
    p.ShowTerrain = ui->checkBox_showTerrain->isChecked();
    p.ShowWorldBorder = ui->checkBox_showWorldBorder->isChecked();
    p.ShadeWorldRegions = ui->checkBox_shadeCountriesRegions->isChecked();
    p.ShadeProvince = ui->checkBox_shadeProvince->isChecked();
    p.ShowCounty = ui->checkBox_showCounty->isChecked();
    p.ShowChinaSouthSea = ui->checkBox_showSouthChinaSea->isChecked();
    p.ShowLonLatGrid = ui->checkBox_showGrid->isChecked();
    p.DrawInProvince = ui->checkBox_drawInProvince->isChecked();
    p.ShowCity = ui->checkBox_showCities->isChecked();
    p.ShowScale = ui->checkBox_showScale->isChecked();
    p.TerrainVerticalScale = float(read_number(ui->lineEdit_terrainVerticalScale));
    p.GridLonInterval = grid_lon;
    p.GridLatInterval = grid_lat;
    // Compared with the old parameters, not with the form's opening state. Switching to China with
    // province 0 both before and after does not zoom, as the home view was already restored above.
    const bool zoom = code == 156 && p.ShowProvince != old.ShowProvince;
    if (map_) map_->set_map_graph_param(p);
    // The province's box comes from the country's outlines, read by the map just now.
    if (zoom && dialog_shell().set_zoom_area) {
        // China's box becomes x 60, y 64, width 90, height -56, the same north-down shape
        // province_box() produces. For a province without usable outlines the condition below
        // fails and the view is left alone.
        QRectF box(kChinaWest, kChinaNorth, kChinaEast - kChinaWest, kChinaSouth - kChinaNorth);
        if (p.ShowProvince == 0 || (map_ && province_box(map_, p.ShowProvince, &box)))
            dialog_shell().set_zoom_area(box);
    }
    return true;
}

// A refused form is not repainted; applyChanges() has already shown the message.
void mapProjectionDialog::apply() {
    if (applyChanges()) dialog_repaint();
}

void mapProjectionDialog::accept() {
    if (!applyChanges()) return;  // the dialog stays open on what was refused
    dialog_repaint();
    QDialog::accept();
}
