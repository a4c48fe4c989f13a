#pragma once
// What the layer manager asks of the window whose layers it lists (the main window).
class QString;
class SoundingWindow;
class mGraphicTlogp;
class mGraphicLayer;

class LayerListWindow {
  public:
    virtual ~LayerListWindow() = default;
    // Opens a data file into a new layer, or with add false in place of the current layer; the
    // status bar says what happened.
    virtual bool openFile(const QString& path, bool add) = 0;
    // The layer manager's answer in the status bar.
    virtual void showLayerListMessage(const QString& text) = 0;
    // A layer was shown or hidden: the canvas redraws, the session file is written again.
    virtual void layerShownChanged() = 0;
    // The list changed (removed, reloaded, set up layers): the window follows it, with what
    // runs for the layers (the particle animation, the chart autosave), and writes the session.
    virtual void layersChanged() = 0;
    // The title or legend layer changed: the window redraws.
    virtual void updateWindow() = 0;
    virtual SoundingWindow* soundingWindow() const = 0;  // null until first needed
    // The soundings window, built for this diagram when it does not exist yet.
    virtual SoundingWindow* makeSoundingWindow(mGraphicTlogp* diagram) = 0;
    // The section line (drawing tool 170) over this model layer.
    virtual void startCrossSection(mGraphicLayer* model) = 0;
    // Shows a cross-section layer's section in the cross-section window.
    virtual void crossSectionOpen(mGraphicLayer* section) = 0;
};
