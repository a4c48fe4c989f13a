/*
 * Defines the abstract interface through which volume renderers are driven, from set-up and choice
 * of region to rendering and the drawing of slices through a brick. The base holds no grid or
 * brick, just a kind and two switches that derived renderers can consult.
 */
#ifndef MGRAL_DVRBASE_H
#define MGRAL_DVRBASE_H

#include "mgral/mRenderTypes.h"

class RegularGrid;
class TextureBrick;

// The volume renderer interface the backend drives (first eight operations)
// and the slicing family's hooks (last five).
class DVRBase {
  public:
    DVRBase() : kind(0), lighting(false), preintegration(false) {}
    // Virtual, so that deleting a renderer through a base pointer runs the derived destructor.
    virtual ~DVRBase() {}

    virtual int GraphicsInit() = 0;  // 0 on success
    virtual int SetRegion(const RegularGrid* grid, float* tfBounds) = 0;
    virtual int Render() = 0;
    virtual bool SetCLUT(float* clut, bool fixOpacity) = 0;  // true when the table changed
    // Does nothing by default, so a renderer without such a table need not override it.
    virtual void SetPreIntegrationTable(const float*, bool) {}
    // Records the switch and triggers no redraw or rebuild; a renderer that needs one has to
    // override this.
    virtual void EnableLighting(bool on) { lighting = on; }
    virtual void EnablePreintegration(bool on) { preintegration = on; }
    virtual void CalculateSampling(mRender::mMatrix4x4<float> modelView) = 0;
    virtual int maxTextureSize(const RegularGrid* grid, int bits, int components) = 0;
    virtual TextureBrick* CreateTextureBrick(const RegularGrid* grid) = 0;
    virtual void renderBrick(TextureBrick* brick, const mRender::mMatrix4x4<float>& modelView,
                             const mRender::mMatrix4x4<float>& inverseModelView) = 0;
    virtual void drawViewAlignedSlices(TextureBrick* brick,
                                       const mRender::mMatrix4x4<float>& modelView,
                                       const mRender::mMatrix4x4<float>& inverseModelView) = 0;

    int kind;  // enumDVRType
    bool lighting;
    bool preintegration;

  private:
    DVRBase(const DVRBase&) = delete;
    DVRBase& operator=(const DVRBase&) = delete;
};

#endif
