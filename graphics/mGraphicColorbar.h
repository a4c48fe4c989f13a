#ifndef GRAPHICS_MGRAPHICCOLORBAR_H
#define GRAPHICS_MGRAPHICCOLORBAR_H

#include "graphics/mGraphicComponent.h"

struct ColorTableItem {
    unsigned int color;  // packed 0xAARRGGBB
    double value;        // written under the box
};

// A legend of coloured boxes with value labels in the page's legend strip.
class mGraphicColorbar : public mGraphicComponent {
  public:
    static constexpr int kMaxItems = 256;

    mGraphicColorbar();

    // Copies the entries; more than kMaxItems are cut to kMaxItems, a negative count is 0.
    void SetColorTable(const ColorTableItem* items, int count);

    void Draw() override;
    void OnProjChange() override {}

    ColorTableItem items[kMaxItems];
    int count;

  private:
    void strip(int* x, int* y, int* width, int* height) const;
};

#endif
