#ifndef TESTS_MGRAL_DVR_SUPPORT_H
#define TESTS_MGRAL_DVR_SUPPORT_H

#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "mgral/RegularGrid.h"
#include "mgral/backend_fixture.h"
#include "mgral/mRenderTypes.h"

typedef mRender::mMatrix4x4<float> mat4;

mat4 translation(float x, float y, float z);
mat4 rotationX(float degrees);
mat4 rotationY(float degrees);
// Orthographic: x and y times scale, eye depths -50 .. -150 well inside the clip volume.
mat4 orthoProjection(float scale);

// A colour table of one colour and opacity, and one of two colours split at an entry.
std::vector<float> oneColourTable(float r, float g, float b, float a);
std::vector<float> splitTable(int first, const float* below, const float* above);

// The volume test fixture: a black S x S framebuffer of float colour (many
// faint slices would drown in 8-bit rounding) with the backend's blending,
// views set straight into the uniform block.
class VolumeGLTest : public BackendTest {
  protected:
    static constexpr int S = 128;
    void SetUp() override;
    void TearDown() override;
    // Colour of a pixel (row 0 at the top), 0..1.
    void pixel(int x, int y, float* rgb) const;
    // Model-view and projection into the uniform block.
    void view(const mat4& modelView, const mat4& projection);
    void clearBlack();
    QImage picture(const std::string& name);  // reads and writes a PNG
    // Mean colour (0..1) of the 2 x 2 centre pixels.
    void centre(float* rgb) const;
    void readBack();  // the float pixels of the framebuffer into m_pixels

    unsigned m_fbo = 0, m_colour = 0, m_depth = 0;
    std::vector<float> m_pixels;  // RGBA, bottom row first
};

std::unique_ptr<RegularGrid> cubeGrid(int n, float (*f)(int, int, int, int));

#endif
