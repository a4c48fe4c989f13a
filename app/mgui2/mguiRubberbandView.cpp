#include "app/mgui2/mguiRubberbandView.h"

#include "app/mgui2/mguiNavigateView.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"

mguiRubberbandView rubberband;

void mguiRubberbandView::changeDrawState(int code) {
    viewer.roam = code == 160;
    if (code == code_) return;
    code_ = code;
    if (gl_man.highlighted) {
        gl_man.highlighted->set_highlight_status(false);
        gl_man.highlighted = nullptr;
    }
}
