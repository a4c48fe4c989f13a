#ifndef MGRAL_OPENGL3_GLPRIMITIVEBATCH_H
#define MGRAL_OPENGL3_GLPRIMITIVEBATCH_H

#include <map>
#include <tuple>
#include <vector>

#include "mgral/mRenderTypes.h"
#include "util/tag_mpoint.h"

class glShaderManager;

// Collects the prebuilt symbols and the glyphs of many small marks (station
// plots) placed in the flat view and draws them at the end in few calls:
// all lines of one width in one draw and all triangles in one, colours as a
// vertex attribute, and the glyphs of one atlas and colour in one draw, each
// label over a one-pixel halo that sets it off. A batch of texts only (line
// labels in any view) draws its glyphs as they were given, without halos.
class glPrimitiveBatch {
  public:
    typedef mRender::mMatrix4x4<float> Matrix;

    explicit glPrimitiveBatch(bool halos = true) : m_halos(halos) {}

    static glPrimitiveBatch* active;  // collecting while set
    static int glyphShader;           // stock shader of the text being collected

    // Geometry of the prebuilt symbol lists, kept on the processor as they are recorded.
    static void rememberList(unsigned int list, int mode, const tag_mpoint* points, int count);
    static void forgetLists(unsigned int first, int count);

    // A prebuilt list's lines (as pairs) and triangles under the matrix, appended;
    // false when its geometry is not known.
    static bool expandList(unsigned int list, const Matrix& m, std::vector<tag_mpoint>* lines,
                           std::vector<tag_mpoint>* triangles);
    // A prebuilt list under the matrix, in the colour; false when its geometry
    // is not known (the caller then draws it itself).
    bool addList(unsigned int list, const Matrix& mvp, const float* color, float line_width);
    // One glyph quad: corner (x, y), size in pixels, atlas rectangle, under the matrix; a
    // quad reaching behind the eye is left out.
    void addGlyph(unsigned int texture, int shader, const Matrix& mvp, float x, float y, float w,
                  float h, float s0, float t0, float s1, float t1, const float* color);
    // Draws everything collected and empties the batch; restores the current stock shader.
    void flush(glShaderManager* shaders, int texture_unit);
    bool empty() const;

    struct Textured {
        std::vector<tag_mpoint> positions, texcoords;
    };

  private:
    struct Item {
        int mode;
        std::vector<tag_mpoint> points;
    };
    struct Colored {
        std::vector<tag_mpoint> positions, colors;
    };
    typedef std::tuple<unsigned int, int, float, float, float, float> GlyphKey;

    static std::map<unsigned int, std::vector<Item>>& lists();

    bool m_halos;
    std::map<float, Colored> m_lines;  // by line width
    Colored m_triangles;
    std::map<GlyphKey, Textured> m_glyphs;  // by atlas, shader and colour
};

#endif
