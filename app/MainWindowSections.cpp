// The main window's side of the cross-section window: the section line started from a model
// layer, a finished line's layer given the model's field and shown, the window following
// the model through its times and levels and the layers leaving the list.
#include "mgral/mgral.h"

#include "app/MainWindow.h"

#include <QAction>
#include <QStatusBar>

#include <string>

#include "app/CrossSectionWindow.h"
#include "app/GLWidget.h"
#include "app/appGlobals.h"
#include "app/mgui2/mguiRubberbandView.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLinesegment.h"
#include "layers/model/mGraphicLayerCrossSection.h"
#include "layers/model/mGraphicLayerModelBase.h"

namespace {

const int kWindElement = 11;

bool is_model_type(int type) { return layer_type_is(type, TYPE_DATASET); }

mGraphicLayerModelBase* model_layer_at(int position) {
    if (position < 0 || position >= gl_man.layer_count()) return nullptr;
    const tag_graphics_layer& entry = gl_man.graphics_layers[size_t(position)];
    return is_model_type(entry.layer_type) ? dynamic_cast<mGraphicLayerModelBase*>(entry.layer)
                                           : nullptr;
}

bool in_list(const mGraphicLayer* layer) {
    for (const tag_graphics_layer& entry : gl_man.graphics_layers)
        if (layer && entry.layer == layer) return true;
    return false;
}

bool has_levels(const tagUniversalModelElement& e) {
    return e.level_type == 100 && !e.times.empty() && e.times[0].levels.size() > 1;
}

// The scalar of a section beside the wind: the temperature when the dataset has one.
int section_scalar(const UniversalModel& model) {
    for (const char* name : {"T", "t", "TMP", "air", "TT"})
        for (const tagUniversalModelElement& e : model.elements)
            if (has_levels(e) && std::string(e.name) == name) return e.id;
    for (const tagUniversalModelElement& e : model.elements)
        if (has_levels(e) && e.id != kWindElement) return e.id;
    return -1;
}

// The field a model layer shows first: its current sub-layer's element and time when that
// element stands on pressure levels (the temperature when that is the wind, which comes
// with every section anyway), else its first such element at the first time.
bool shown_field(const mGraphicLayerModelBase& m, int* element, int* time) {
    const graphicsLayerManager* subs = m.layers;
    const int current = subs ? subs->current_layer : -1;
    if (subs && current >= 0 && current < subs->layer_count() &&
        subs->graphics_layers[size_t(current)].layer) {
        int id = 0, type = 0, t = 0, level = 0;
        m.model.InterpretCommonIndex(int(subs->graphics_layers[size_t(current)].layer->id), id,
                                     type, t, level);
        const tagUniversalModelElement* e = m.model.FindModelElement(id, 100);
        if (type == 100 && e && t >= 0 && t < int(e->times.size()) &&
            e->times[size_t(t)].levels.size() > 1) {
            const int scalar = id == kWindElement ? section_scalar(m.model) : id;
            *element = scalar >= 0 ? scalar : id, *time = t;
            return true;
        }
    }
    *element = section_scalar(m.model), *time = 0;
    return *element >= 0;
}

// The model layer of a dataset file, for a section whose own model left the list.
mGraphicLayerModelBase* model_of_file(const std::string& path) {
    for (int i = 0; i < gl_man.layer_count(); ++i)
        if (mGraphicLayerModelBase* m = model_layer_at(i))
            if (m->filename() == path) return m;
    return nullptr;
}

}  // namespace

void MainWindow::toolsCrossSection() { startCrossSection(model_layer_at(gl_man.current_layer)); }

void MainWindow::startCrossSection(mGraphicLayer* model) {
    if (!model) return;
    section_source_ = model;
    if (gViewDimension != 0) setDimension(0);  // the line is drawn on the flat map
    rubberband.changeDrawState(mGraphicLinesegment::kCrossSectionCode);
    statusBar()->showMessage(tr("Drag the section line across the map"), 8000);
}

void MainWindow::enableCrossSectionCommand() {
    if (QAction* a = action("Cross Section"))
        a->setEnabled(model_layer_at(gl_man.current_layer) != nullptr);
}

// The model behind a new section: the one the line was started from, else the first model
// layer of the list.
mGraphicLayerModelBase* MainWindow::section_model() const {
    if (in_list(section_source_)) return dynamic_cast<mGraphicLayerModelBase*>(section_source_);
    for (int i = 0; i < gl_man.layer_count(); ++i)
        if (mGraphicLayerModelBase* m = model_layer_at(i)) return m;
    return nullptr;
}

void MainWindow::section_line_finished() {
    if (rubberband.drawState() != mGraphicLinesegment::kCrossSectionCode) return;
    const int current = gl_man.current_layer;
    if (current < 0 || current >= gl_man.layer_count() ||
        gl_man.graphics_layers[size_t(current)].layer_type != kCrossSectionLayerType)
        return;
    auto* section =
        dynamic_cast<mGraphicLayerCrossSection*>(gl_man.graphics_layers[size_t(current)].layer);
    if (!section || !section->cross_line() || section->cross_line() == handled_line_) return;
    handled_line_ = section->cross_line();
    mGraphicLayerModelBase* m = section_model();
    int element = 0, time = 0;
    if (m && section->model.elements.empty() && shown_field(*m, &element, &time) &&
        !section->take_model_field(m->filename(), m->model.source, element, time))
        statusBar()->showMessage(
            tr("No cross section can be drawn from %1").arg(QString::fromStdString(m->filename())),
            8000);
    section_source_ = m;
    crossSectionOpen(section);
    rubberband.changeDrawState(0);  // the tool ends with its line
}

void MainWindow::crossSectionOpen(mGraphicLayer* layer) {
    auto* section = dynamic_cast<mGraphicLayerCrossSection*>(layer);
    if (!section || !canvas_) return;
    if (!sections_) sections_ = new CrossSectionWindow(canvas_, nullptr);
    if (sections_->section() != section) sections_->setSection(section);
    sections_->show();
    sections_->raise();
    sections_->redraw();
}

// A model stepped in time: the section of its dataset shows the time its sub-layers show now.
void MainWindow::follow_model_in_sections() {
    if (!sections_ || !sections_->isVisible() || !sections_->section()) return;
    mGraphicLayerCrossSection* section = sections_->section();
    auto* m = dynamic_cast<mGraphicLayerModelBase*>(section_source_);
    if (!in_list(m) || m->filename() != section->filename()) m = model_of_file(section->filename());
    int element = 0, time = 0;
    if (m && shown_field(*m, &element, &time)) section->follow_time(time);
    sections_->redraw();
}

void MainWindow::section_layer_leaving(mGraphicLayer* leaving, mGraphicLayer* replacement) {
    if (leaving == section_source_) section_source_ = replacement;
    if (!sections_ || sections_->section() != leaving) return;
    auto* fresh = dynamic_cast<mGraphicLayerCrossSection*>(replacement);
    sections_->setSection(fresh);
    if (!fresh) sections_->hide();
}

void MainWindow::close_sections() {
    delete sections_;
    sections_ = nullptr;
}
