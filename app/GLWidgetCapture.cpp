// glew.h comes before any Qt GL header (through mgral).
#include "mgral/mgral.h"

#include "app/GLWidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <cstdio>
#include <vector>

#include "app/appGlobals.h"
#include "app/mgui2/mguiNavigateView.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicComponent.h"
#include "graphics/mGraphicLayer.h"
#include "graphics/mGraphicThumbnail.h"
#include "map/mGraphicMap.h"
#include "mgral/offscreenFrame.h"
#include "util/mViewTransform.h"

// Runs the ordinary paintGL inside an offscreen frame, so the picture goes through the same
// drawing as a repaint. The result is a null image before the first initialisation or without a
// toolkit, and both callers below test for that.
QImage GLWidget::captureFrame() {
    if (first_init_ || !mgral::_instance) return QImage();
    makeCurrent();
    capturing_ = true;
    const QImage frame = render_offscreen_frame(width(), height(), [this] { paintGL(); });
    capturing_ = false;
    return frame;
}

bool GLWidget::saveScreenToFile(const QString& path, QString* why) {
    // A path that gives no picture type skips the drawing: save_frame_picture gets a null image,
    // and its result and reason are handed back.
    if (picture_type_of(path).isEmpty()) return save_frame_picture(QImage(), path, why);
    // Batch pictures are seen by no one before they are sent: they name what they show.
    titling_ = gBatchMode;
    const QImage frame = captureFrame();
    titling_ = false;
    if (frame.isNull()) {
        if (why) *why = tr("The canvas could not be drawn into a picture.");
        return false;
    }
    return save_frame_picture(frame, path, why);
}

bool GLWidget::copyScreenToClipboard() {
    const QImage frame = captureFrame();
    if (frame.isNull()) return false;
    QApplication::clipboard()->setImage(frame);
    return true;
}

// The map and the layers as they are, without titles, frame rate or page decoration.
void GLWidget::draw_plain_frame() {
    load_model_transform();
    // Box and globe (1 and 2) share the 3D path; only 0 is flat.
    if (gViewDimension != 0) {
        begin_scene3d();
        draw_scene3d(false);
    } else {
        begin_scene2d();
        draw_scene2d(false);
    }
}

// One thumbnail of what is visible now, at the device rectangle (x, y, tw, th).
bool GLWidget::add_thumbnail_of(mGraphicLayer* layer, int x, int y, int tw, int th) {
    // The frame is read at the full canvas size; tw and th only decide where its corners lie, not
    // how many pixels it has.
    const int w = width(), h = height();
    const std::vector<unsigned char> frame = read_offscreen_frame(w, h, [this] {
        mgral::preDraw();
        draw_plain_frame();
        mgral::postDraw();
    });
    if (frame.empty()) return false;
    // The frame is already drawn in the current dimension, but its corners are needed for the flat
    // view in which viewThumbnails shows it. gViewDimension itself stays untouched, so the toolkit
    // and the layers can be set back from it below.
    mgral::setDimension(0);
    gl_man.set_graphics_dimension(GRAPHICS_DIMENSION(0));
    float corners[4];
    for (int i = 0; i < 2; ++i) {
        float tx, ty;
        // Pass 0 converts (x, y), pass 1 the opposite corner (x + tw, y + th). The flat view's
        // offset and scale at this moment enter the result.
        mgral::convertCoordDev2Toolkit(i ? x + tw : x, i ? y + th : y, &tx, &ty);
        convert_coordinate_gl2im(tx, ty, &corners[2 * i], &corners[2 * i + 1], viewer.offset_x,
                                 viewer.offset_y, viewer.scale);
    }
    const std::string title = layer->name();
    gl_man.add_thumbnail(new mGraphicThumbnail(title.c_str(), frame.data(), w, h, corners[0],
                                               corners[1], corners[2], corners[3]));
    mgral::setDimension(gViewDimension);
    gl_man.set_graphics_dimension(GRAPHICS_DIMENSION(gViewDimension));
    return true;
}

bool GLWidget::createThumbnailViews() {
    if (gl_man.layer_count() == 0) return false;
    makeCurrent();
    // Each shown layer is drawn alone: visibility is saved here, everything is hidden, and the end
    // of the method restores it. The saved flags match layers by index, so the list must keep its
    // order and length meanwhile.
    std::vector<bool> shown;
    for (tag_graphics_layer& entry : gl_man.graphics_layers) {
        shown.push_back(entry.visible);
        entry.visible = false;
    }
    gl_man.remove_all_thumbnails();
    const tagLayoutRect canvas = gMainWindowLayoutMan.GetActualCanvasRect();
    // Three columns and four gaps of 32 pixels fill the width. A canvas of 1100 x 800 at x = 0
    // gives tw = 324 and th = 235, with columns at 32, 388 and 744.
    const int tw = (canvas.width - 128) / 3;
    const int th = canvas.width > 0 ? int(float(tw) * canvas.height / canvas.width) : 0;
    int x = canvas.x + 32, y = canvas.y + 64, in_row = 0;
    auto advance = [&] {
        // Called only after a thumbnail was added, so a failed frame leaves no hole in the grid.
        x += tw + 32;
        if (++in_row == 3) {
            in_row = 0;
            x = canvas.x + 32;
            y += th + 32;
        }
    };
    for (size_t i = 0; i < gl_man.graphics_layers.size(); ++i) {
        tag_graphics_layer& entry = gl_man.graphics_layers[i];
        if (!shown[i] || !entry.layer || tw <= 0 || th <= 0) continue;
        entry.visible = true;
        graphicsLayerManager* subs =
            layer_type_is(entry.layer_type, TYPE_DATASET) ? entry.layer->sub_layers() : nullptr;
        if (!subs) {
            if (add_thumbnail_of(entry.layer, x, y, tw, th)) advance();
        } else {
            // One thumbnail per shown sub-layer, each alone.
            std::vector<bool> sub_shown;
            for (tag_graphics_layer& sub : subs->graphics_layers) {
                sub_shown.push_back(sub.visible);
                sub.visible = false;
            }
            for (size_t k = 0; k < subs->graphics_layers.size(); ++k) {
                tag_graphics_layer& sub = subs->graphics_layers[k];
                if (!sub_shown[k] || !sub.layer) continue;
                sub.visible = true;
                if (add_thumbnail_of(sub.layer, x, y, tw, th)) advance();
                sub.visible = false;
            }
            for (size_t k = 0; k < subs->graphics_layers.size(); ++k)
                subs->graphics_layers[k].visible = sub_shown[k];
        }
        entry.visible = false;
    }
    for (size_t i = 0; i < gl_man.graphics_layers.size(); ++i)
        gl_man.graphics_layers[i].visible = shown[i];
    return true;
}

// The view dimension changed as it stands, the 3D view's values kept; the marks follow.
void GLWidget::use_dimension(int dimension) {
    if (gViewDimension == dimension) return;
    makeCurrent();
    // Set before the map and the layers are notified, so that code reading the global during the
    // change finds the new dimension.
    gViewDimension = dimension;
    mgral::setDimension(dimension);
    gl_man.set_graphics_dimension(GRAPHICS_DIMENSION(dimension));
    if (map_graph) map_graph->OnDimensionChanged();
    gl_man.OnDimensionChanged();
    if (!window_) return;
    const char* names[3] = {"2D Plane", "3D Cube", "3D Sphere"};
    // The actions are found by their exact text, whose index is the dimension; a renamed menu
    // entry would lose its mark. setChecked does not emit triggered.
    for (QAction* a : window_->findChildren<QAction*>())
        for (int d = 0; d < 3; ++d)
            if (a->text() == names[d]) a->setChecked(d == dimension);
}

bool GLWidget::viewThumbnails() {
    // The thumbnails are made before the switch to 2D, so they show the view being left, 3D
    // included.
    if (!thumbnails_mode_ && !createThumbnailViews()) return false;
    if (!thumbnails_mode_) {
        dimension_before_thumbnails_ = gViewDimension;
        use_dimension(0);
    } else {
        use_dimension(dimension_before_thumbnails_);
    }
    if (window_) {
        window_->statusBar()->clearMessage();
        if (QLabel* place = window_->statusBar()->findChild<QLabel*>("pointerPosition"))
            place->clear();
    }
    thumbnails_mode_ = !thumbnails_mode_;
    // updateGL repaints at once, so the mode must already be flipped.
    updateGL();
    return thumbnails_mode_;
}
