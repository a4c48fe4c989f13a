#ifndef MGRAL_TEXTUREBRICK_H
#define MGRAL_TEXTUREBRICK_H

#include <cstddef>
#include <vector>

#include "mgral/BBox.h"
#include "mgral/mRenderTypes.h"
#include "util/tag_mpoint.h"

class RegularGrid;

// One box-shaped window of a RegularGrid quantised into 8- or 16-bit texels
// (value, then missing flag, then height; low byte first), with the slice
// polygons the slicing renderers record through it. Knows no graphics API:
// the polygon builders append to proxy vectors that a subclass records
// between startProxyGeometry and endProxyGeometry.
class TextureBrick {
  public:
    typedef mRender::mVector3<float> vec3;
    typedef mRender::mVector4<float> vec4;

    TextureBrick(int bits, int components, bool missingChannel, bool heightChannel, bool spherical,
                 unsigned long nChannels);
    virtual ~TextureBrick();

    virtual unsigned startProxyGeometry(unsigned mode);  // list id, 0: record nothing
    virtual void endProxyGeometry() {}
    // Append a polygon (fan about its mean), a subsampled fan, a closed ring
    // between two loops, or an open strip between two polylines.
    virtual void addSlice(const vec4* positions, const vec4* texCoords, int count);
    virtual void addPie(const vec4* positions, const vec4* texCoords, int count);
    virtual void addDonut(const vec4* outerPos, const vec4* outerTex, int nOuter,
                          const vec4* innerPos, const vec4* innerTex, int nInner);
    virtual void addBand(const vec4* firstPos, const vec4* firstTex, int nFirst,
                         const vec4* secondPos, const vec4* secondTex, int nSecond);
    virtual void drawSlices() = 0;
    virtual void RemoveSlices() = 0;
    virtual void drawVolumeFaces() = 0;
    virtual void drawSphericalShellFaces() = 0;
    virtual void bindTexture() const = 0;
    virtual void loadTexture() = 0;
    virtual int getNumberSlices() { return int(m_sliceLists.size()); }

    // range: the two data values that map to the ends of the texel range.
    void fill(const RegularGrid* grid, const float* range);
    void fill(const RegularGrid* grid, const float* range, int tx, int ty, int tz, int dx, int dy,
              int dz, int x0, int y0, int z0);
    void refill(const RegularGrid* grid, const float* range);  // same window, same buffer
    void copytex(const RegularGrid* grid, const float* range, unsigned char* buffer, int tx, int ty,
                 int tz, int dx, int dy, int dz, int x0, int y0, int z0);

    void setDataMin(float x, float y, float z) { dataMin = {x, y, z}; }
    void setDataMax(float x, float y, float z) { dataMax = {x, y, z}; }
    void setVolumeMin(float x, float y, float z) { volumeMin = {x, y, z}; }
    void setVolumeMax(float x, float y, float z) { volumeMax = {x, y, z}; }
    void setTextureMin(float x, float y, float z) { textureMin = {x, y, z}; }
    void setTextureMax(float x, float y, float z) { textureMax = {x, y, z}; }

    BBox volumeBox();  // also sets centre
    vec3 center() const;
    bool centerPositionChanged(const mRender::mMatrix4x4<float>& m);
    void texhist(int bins) const;

    const unsigned char* texels() const { return m_buffer; }
    size_t texelBytes() const { return m_bufferSize; }
    size_t stride() const { return size_t(nChannels) * size_t(bytesPerChannel); }
    const std::vector<tag_mpoint>& proxyPositions() const { return m_proxyPositions; }
    const std::vector<tag_mpoint>& proxyTexCoords() const { return m_proxyTexCoords; }
    const std::vector<unsigned>& proxyIndices() const { return m_proxyIndices; }

    int textureSize[3];           // voxels of the 3D texture
    int dataSize[3];              // voxels of the grid window copied in
    int dataOffset[3];            // the window's first voxel, region indices
    vec3 dataMin, dataMax;        // the window in voxel indices
    vec3 volumeMin, volumeMax;    // user coordinates, or (lon, lat, radius) when spherical
    vec3 textureMin, textureMax;  // texture coordinates of volumeMin and volumeMax
    unsigned textureName;
    unsigned long nChannels;
    long bytesPerChannel;
    int components;
    bool missingChannel, heightChannel, spherical;
    vec4 centre;  // drawing coordinates, w 1 (volumeBox)
    vec4 lastCentre;

  protected:
    void clearProxy();
    unsigned m_proxyMode;
    std::vector<tag_mpoint> m_proxyPositions, m_proxyTexCoords;
    std::vector<unsigned> m_proxyIndices;
    std::vector<unsigned> m_sliceLists;  // one batch list per recorded proxy geometry

  private:
    TextureBrick(const TextureBrick&) = delete;
    TextureBrick& operator=(const TextureBrick&) = delete;
    void pushVertex(const vec4& position, const vec4& texCoord);
    void pushMean(const vec4* positions, const vec4* texCoords, int count);
    void pushTriangle(unsigned a, unsigned b, unsigned c);
    bool reportFailure(const char* builder, size_t vertices, size_t indices);

    unsigned char* m_buffer;
    size_t m_bufferSize;
};

#endif
