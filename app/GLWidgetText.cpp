// Texts the canvas writes over the scene: the frame rate.
#include "mgral/mgral.h"

#include "app/GLWidget.h"

#include <cstdio>

#include "app/appGlobals.h"
#include "app/frameRate.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicComponent.h"
#include "util/mColor.h"

// 80 pixels left of the right edge and 30 below the top of the canvas (the page's canvas in
// the page view), on a plane near the eye in the 3D views. Black on the flat map's light
// themes, white on the dark ones and in 3D.
void GLWidget::drawScreenText(const char* text) {
    const tagLayoutRect r = gMainWindowLayoutMan.GetActualCanvasRect();
    float x = 0, y = 0, z = 0;
    if (mGraphicComponent::convertCoordDev2Image(r.x + r.width - 80, r.y + 30, &x, &y, &z,
                                                 PICKINGRAY_NEAR_PLANE, 0) != 0)
        return;
    const bool flat = gViewDimension == 0;
    const unsigned int colour = flat && mGraphicComponent::theme != 0 ? 0xff000000u : 0xffffffffu;
    float red, green, blue;
    mcolor_get_norm_component(colour, red, green, blue);
    mgral::foregroundColor3f(red, green, blue);
    if (flat) {
        // Batched, the text gets a halo that sets it off over the map's lines and labels.
        mgral::beginPrimitiveBatch();
        mgral::drawString(text, x, y, 0, 0, 0, 0.6f, mGraphicComponent::scale);
        mgral::endPrimitiveBatch();
    } else mgral::drawString3ti(text, x, y, z, 0, 0, 0, 0, 0, 0, 0.05f, mGraphicComponent::scale);
}

void GLWidget::draw_frame_rate() {
    if (!gAppPreferences.show_fps) return;
    char text[32];
    std::snprintf(text, sizeof text, "FPS:%3d", int(gFPS + 0.5f));
    drawScreenText(text);
}
