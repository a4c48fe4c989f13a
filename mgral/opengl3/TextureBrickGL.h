#ifndef MGRAL_OPENGL3_TEXTUREBRICKGL_H
#define MGRAL_OPENGL3_TEXTUREBRICKGL_H

#include "mgral/TextureBrick.h"

class glBatchListBuilder;

// A brick with its 3D texture, its slice lists and its face list, recorded
// through the batch-list builder (not owned).
class TextureBrickGL : public TextureBrick {
  public:
    TextureBrickGL(int bits, int components, bool missingChannel, bool heightChannel,
                   bool spherical, glBatchListBuilder* builder, unsigned internalFormat,
                   unsigned format, unsigned type, unsigned long nChannels);
    ~TextureBrickGL() override;

    unsigned startProxyGeometry(unsigned mode) override;  // 0 when no list id is left
    void endProxyGeometry() override;
    void drawSlices() override;
    void RemoveSlices() override;
    void drawVolumeFaces() override;
    void drawSphericalShellFaces() override;
    void bindTexture() const override;
    void loadTexture() override;

    unsigned faceList() const { return m_faceList; }

  private:
    unsigned recordFaces(std::vector<tag_mpoint>& positions, std::vector<tag_mpoint>& texCoords,
                         std::vector<unsigned>& indices);

    glBatchListBuilder* m_builder;
    unsigned m_internalFormat, m_format, m_type;
    unsigned m_recording;  // list id between start and end of proxy geometry
    unsigned m_faceList;
};

#endif
