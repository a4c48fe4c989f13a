// The main window's side of the soundings window: showing a sounding layer's diagram after
// opens and time steps, and following the layer when it is replaced or removed.
#include "mgral/mgral.h"

#include "app/MainWindow.h"

#include <QMetaObject>

#include "app/GLWidget.h"
#include "graphics/graphicsLayerManager.h"
#include "sounding/SoundingWindow.h"
#include "sounding/mGraphicLayerTlogp.h"

SoundingWindow* MainWindow::makeSoundingWindow(mGraphicTlogp* diagram) {
    if (!soundings_) soundings_ = new SoundingWindow(diagram, canvas_, nullptr);
    return soundings_;
}

namespace {

void show_sounding(SoundingWindow* soundings, mGraphicTlogp* diagram) {
    if (soundings->diagram() != diagram) soundings->setTlogpGraphics(diagram);
    soundings->show();
    soundings->update();
}

}  // namespace

void MainWindow::tlogpFileOpen() {
    auto* layer = dynamic_cast<mGraphicLayerTlogp*>(gl_man.get_current_graphics());
    if (layer && layer->diagram) show_sounding(makeSoundingWindow(layer->diagram), layer->diagram);
}

void MainWindow::show_restored_soundings() {
    for (int i = gl_man.layer_count() - 1; i >= 0; --i) {
        const tag_graphics_layer& entry = gl_man.graphics_layers[size_t(i)];
        auto* layer = dynamic_cast<mGraphicLayerTlogp*>(entry.layer);
        if (!entry.visible || !layer || !layer->diagram) continue;
        show_sounding(makeSoundingWindow(layer->diagram), layer->diagram);
        return;
    }
}

void MainWindow::follow_leaving_layers() {
    gl_man.on_layer_leaving = [this](mGraphicLayer* leaving, mGraphicLayer* replacement) {
        sounding_layer_leaving(leaving, replacement);
        section_layer_leaving(leaving, replacement);
    };
}

// The diagram on display belongs to the layer going: the window gets the replacement's diagram,
// or none and hides. It repaints once the replacement is in place, not inside the list's edit.
void MainWindow::sounding_layer_leaving(mGraphicLayer* leaving, mGraphicLayer* replacement) {
    if (!soundings_ || !soundings_->diagram()) return;
    auto* old = dynamic_cast<mGraphicLayerTlogp*>(leaving);
    if (!old || old->diagram != soundings_->diagram()) return;
    auto* fresh = dynamic_cast<mGraphicLayerTlogp*>(replacement);
    if (!fresh || !fresh->diagram) {
        soundings_->setTlogpGraphics(nullptr);
        soundings_->hide();
        return;
    }
    soundings_->setTlogpGraphics(fresh->diagram);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (soundings_ && soundings_->diagram() && soundings_->isVisible())
                soundings_->update();
        },
        Qt::QueuedConnection);
}

void MainWindow::close_soundings() {
    gl_man.on_layer_leaving = nullptr;
    delete soundings_;
    soundings_ = nullptr;
    close_sections();
}
