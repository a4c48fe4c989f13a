#ifndef GRAPHICS_LAYOUTMANAGER_H
#define GRAPHICS_LAYOUTMANAGER_H

#include <vector>

#include "graphics/mGraphicCanvas.h"
#include "graphics/mLegendStrips.h"
#include "graphics/mPageTitle.h"
#include "graphics/tagLayoutRect.h"
#include "util/mBoundedText.h"

class graphicsLayerManager;
class mGraphicLayer;
class mGraphicBaseMap;
class mGraphicColorbar;
class mGraphicContour;

// The drawing window as a page: window, title strip, canvas and legend strip,
// the page texts and the references (layer << 16 | k) of the title and legend layers.
class layoutManager {
  public:
    layoutManager();

    void SetWindowRect(int x, int y, int width, int height);  // lays the page out once
    void SetTitleRect(int x, int y, int width, int height);
    void SetCanvasRect(int x, int y, int width, int height);
    void SetLegendRect(int x, int y, int width, int height);
    tagLayoutRect GetActualCanvasRect() const;  // the canvas in the page view, else the window
    tagLayoutRect GetActualLegendRect() const;

    void SetPrimaryTitle(const char* text);    // null empties
    void SetSecondaryTitle(const char* text);  // null empties
    void SetLegendUnit(const char* text);      // null empties
    void SetAbscissaText(const char* text);
    void SetOrdinateText(const char* text);
    void GetPrimaryTitle(char* out) const;  // out holds at least 128 bytes
    void GetSecondaryTitle(char* out) const;
    void GetAbscissaText(char* out) const;
    void GetOrdinateText(char* out) const;
    void GetLegendUnit(char* out) const;

    void SetTitleGraphicsLayerIndex(int reference);  // -1: none
    void SetTitleGraphicsLayerIndex(int layer, int k);
    // Records a removal; commit re-indexes both references and forgets the records.
    void RemoveGraphicsLayer(int layer, int k, bool commit);
    void UpdateGraphLayerIndex(int& reference) const;

    // The page view: the canvas mask, the frame, titles, legend and axis texts.
    void EnableCanvasMask(bool on);
    void DrawCanvas();
    void DrawTitle();
    void DrawLegend();
    void DrawOrdinate();
    void DrawAbscissa();
    // The title of a picture drawn outside the page view (on the flat view's state): on a
    // light band across the top of the window, as the page names it.
    void DrawPictureTitle();
    // The layer a reference names when it is shown (a sub-layer only inside a
    // shown model layer); null for a hidden, missing or stale reference.
    mGraphicLayer* visible_layer(int reference) const;
    // The references the page shows: the chosen ones, else the current layer (or the first
    // shown one) as the title and the first shown layer with a shaded contour as the legend.
    int shown_title_reference() const;
    int shown_legend_reference() const;
    // The title of the shown title layer (a sub-layer's as its model layer names it); empty
    // when none is shown.
    tagPageTitle shown_page_title() const;

    // The colour bars of the frame (drawn last by the shell, DrawColorbars): a component
    // hands its bar over while it draws. In the page view the legend's own bar is left to
    // the legend strip.
    void BeginColorbars(const std::vector<tagLayoutRect>& covered);
    void TakeColorbar(const void* owner, const mGraphicColorbar& bar);
    void DrawColorbars();

    int LayoutView;
    int LegendStyle;
    bool UseGraphLayerTitle;
    bool UseMapGrid;
    bool RelayoutOnResize;
    mGraphicCanvas canvas;  // kept at CanvasRect
    tagLayoutRect CanvasRect, TitleRect, LegendRect, WindowRect;
    mGraphicBaseMap* map;          // not owned
    graphicsLayerManager* layers;  // not owned
    int TitleLayerIndex;
    int LegendLayerIndex;
    std::vector<int> removed_layers;
    mLegendStrips colorbars;  // of the frame being drawn
    char PrimaryTitle[128], SecondaryTitle[128], AbscissaText[128], OrdinateText[128],
        LegendUnit[128];
};

// The page of the main window.
extern layoutManager gMainWindowLayoutMan;

#endif
