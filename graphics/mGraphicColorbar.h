#ifndef GRAPHICS_MGRAPHICCOLORBAR_H
#define GRAPHICS_MGRAPHICCOLORBAR_H

#include <string>
#include <vector>

#include "graphics/mGraphicComponent.h"

struct ColorTableItem {
    unsigned int color;  // packed 0xAARRGGBB
    double value;        // written under the box
};

struct tagLayoutRect;

// A legend of coloured boxes with value labels in the page's legend strip.
class mGraphicColorbar : public mGraphicComponent {
  public:
    static constexpr int kMaxItems = 256;
    static constexpr int kPanelHeight = 40;  // pixels of the bar drawn by DrawPanel

    mGraphicColorbar();

    // Copies the entries; more than kMaxItems are cut to kMaxItems, a negative count is 0.
    void SetColorTable(const ColorTableItem* items, int count);

    void Draw() override;
    void OnProjChange() override {}

    // The bar on a light panel inside the strip (device pixels, y down), readable in every
    // view: boxes 12 pixels high, as many labels as fit under them, the unit after the last.
    void DrawPanel(const tagLayoutRect& strip) const;
    // The panel's width for the room given: its natural width, or the room when smaller.
    int PanelWidth(int room) const;

    ColorTableItem items[kMaxItems];
    int count;
    std::string unit;                // after the last box; empty: none
    std::vector<std::string> texts;  // class texts centred under the boxes in place of values

  private:
    void strip(int* x, int* y, int* width, int* height) const;
    std::string label(int i) const;
    float widest_label() const;
    float lead(float widest) const;
    bool labels_classes() const { return static_cast<int>(texts.size()) == count; }
};

#endif
