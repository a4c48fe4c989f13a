#ifndef TESTS_MGRAL_SLICING_SUPPORT_H
#define TESTS_MGRAL_SLICING_SUPPORT_H

#include <vector>

#include "mgral/DVRTexture3d.h"
#include "mgral/DVRTexture3dSphere.h"
#include "mgral/RegularGrid.h"
#include "mgral/capture_brick_support.h"

// A capturing brick that also keeps every slice polygon and every builder
// call (kind and vertex counts) as they come.
class SliceRecorder : public CaptureBrick {
  public:
    enum Kind { kSlice, kPie, kDonut, kBand };
    struct Call {
        Kind kind;
        int first, second;
    };
    using CaptureBrick::CaptureBrick;

    void addSlice(const vec4* positions, const vec4* texCoords, int count) override;
    void addPie(const vec4* positions, const vec4* texCoords, int count) override;
    void addDonut(const vec4* outerPos, const vec4* outerTex, int nOuter, const vec4* innerPos,
                  const vec4* innerTex, int nInner) override;
    void addBand(const vec4* firstPos, const vec4* firstTex, int nFirst, const vec4* secondPos,
                 const vec4* secondTex, int nSecond) override;

    std::vector<std::vector<vec4>> polygons, polygonTex;  // addSlice input
    std::vector<Call> calls;
};

// The slicing cores with their four pure operations: a texture limit the
// test sets and recording bricks, made as the renderers make them.
template <class Core>
class TestSlicer : public Core {
  public:
    TestSlicer(int limit, bool preintegration) : Core(8, 1), limit(limit) {
        this->EnablePreintegration(preintegration);
        GraphicsInit();
    }
    int GraphicsInit() override {
        this->m_maxTextureDim = maxTextureSize(nullptr, 8, 1);
        return 0;
    }
    int Render() override { return 0; }
    int maxTextureSize(const RegularGrid*, int, int) override { return limit; }
    TextureBrick* CreateTextureBrick(const RegularGrid* grid) override {
        bool missing = grid->hasMissingData, height = grid->multiLevel;
        return new SliceRecorder(8, 1, missing, height, this->m_globe,
                                 1 + (missing ? 1 : 0) + (height ? 1 : 0));
    }
    // One frame's core work for this model-view.
    void frame(const mRender::mMatrix4x4<float>& modelView) {
        this->CalculateSampling(modelView);
        this->renderBricks(modelView);
    }
    SliceRecorder* brick(size_t i) { return static_cast<SliceRecorder*>(this->m_bricks[i]); }

    int limit;
};

// The box core takes a globe flag; the tests use it in the box.
class BoxCore : public DVRTexture3d {
  public:
    BoxCore(int bits, int components) : DVRTexture3d(bits, components, false) {}
};

typedef TestSlicer<BoxCore> BoxSlicer;
typedef TestSlicer<DVRTexture3dSphere> ShellSlicer;

#endif
