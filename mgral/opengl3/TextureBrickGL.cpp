/*
 * Holds a brick's voxels in a 3D texture and draws its geometry through lists recorded by a
 * glBatchListBuilder. Slices are recorded one list at a time between startProxyGeometry and
 * endProxyGeometry and replayed together by drawSlices. The outer faces, flat or as a spherical
 * shell, are recorded on first use and replayed from then on. Both kinds of faces share
 * m_faceList, so whichever is drawn first is what later calls show. The texture has to be bound by
 * the caller before drawing.
 */
#include "mgral/opengl3/TextureBrickGL.h"

#include <GL/glew.h>

#include <cstdio>
#include <new>

#include "mgral/SphericalShell.h"
#include "mgral/opengl3/glBatchListBuilder.h"

namespace {

// The twelve triangles of the box's six faces, counter-clockwise from outside.
const unsigned kBoxFaceIndices[36] = {4, 5, 7, 4, 7, 6, 0, 2, 3, 0, 3, 1, 5, 1, 3, 5, 3, 7,
                                      4, 6, 2, 4, 2, 0, 6, 7, 3, 6, 3, 2, 4, 0, 1, 4, 1, 5};

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// Needs a current context. The texture gets its name and sampling state here, but no storage until
// loadTexture runs.
TextureBrickGL::TextureBrickGL(int bits, int componentCount, bool missing, bool height,
                               bool sphericalBrick, glBatchListBuilder* builder,
                               unsigned internalFormat, unsigned format, unsigned type,
                               unsigned long channels)
    : TextureBrick(bits, componentCount, missing, height, sphericalBrick, channels),
      m_builder(builder),
      m_internalFormat(internalFormat),
      m_format(format),
      m_type(type),
      m_recording(0),
      m_faceList(0) {
    // Any type other than GL_UNSIGNED_BYTE is counted as two bytes a channel.
    bytesPerChannel = type == GL_UNSIGNED_BYTE ? 1 : 2;
    glGenTextures(1, &textureName);
    glBindTexture(GL_TEXTURE_3D, textureName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // loadTexture fills level 0 alone, so the filter must not ask for mipmaps.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// The lists are given back through the builder, so it has to outlive the brick.
TextureBrickGL::~TextureBrickGL() {
    if (textureName) glDeleteTextures(1, &textureName);
    RemoveSlices();
    clearProxy();
    if (m_faceList && m_builder) m_builder->glDeleteLists(m_faceList, 1);
}

void TextureBrickGL::loadTexture() {
    // Without texels the texture keeps whatever it held before.
    if (!texels()) return;
    glBindTexture(GL_TEXTURE_3D, textureName);
    // The alignment is global state that other code may have changed since the constructor. With
    // the default of 4, a row of 3 one-byte voxels would be read as 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_3D, 0, GLint(m_internalFormat), textureSize[0], textureSize[1],
                 textureSize[2], 0, m_format, m_type, texels());
}

void TextureBrickGL::bindTexture() const { glBindTexture(GL_TEXTURE_3D, textureName); }

// Returns 0 and opens nothing when there is no builder or no free id. After any other result,
// endProxyGeometry must follow before the next start, because m_recording holds a single id. The
// caller fills the proxy vectors in between.
unsigned TextureBrickGL::startProxyGeometry(unsigned mode) {
    unsigned id = m_builder ? m_builder->glGenLists(1) : 0;
    if (!id) return 0;
    m_builder->glNewList(id, 0);
    clearProxy();
    m_proxyMode = mode;
    m_recording = id;
    return id;
}

// Does nothing unless a recording is open, so a second call is harmless. A brick without proxy
// vertices still gets a list, just one with no item in it. Lists are kept, and later drawn, in the
// order they were finished.
void TextureBrickGL::endProxyGeometry() {
    if (!m_recording) return;
    if (!m_proxyPositions.empty())
        m_builder->glNewListItem(m_proxyMode, m_proxyPositions.data(), m_proxyTexCoords.data(),
                                 int(m_proxyPositions.size()), m_proxyIndices.data(),
                                 int(m_proxyIndices.size()));
    m_builder->glEndList();
    m_sliceLists.push_back(m_recording);
    m_recording = 0;
}

void TextureBrickGL::drawSlices() {
    GLint frontFace;
    // The caller's winding is restored after the lists have run, as they are drawn
    // counter-clockwise.
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    glFrontFace(GL_CCW);
    if (m_builder)
        for (unsigned id : m_sliceLists) m_builder->glCallList(id);
    glFrontFace(GLenum(frontFace));
}

// The face list is not touched, so the brick's outer faces can still be drawn afterwards.
void TextureBrickGL::RemoveSlices() {
    if (m_builder)
        for (unsigned id : m_sliceLists) m_builder->glDeleteLists(id, 1);
    m_sliceLists.clear();
}

// One triangles item in a new list, recorded without disturbing the list
// the builder is recording now. 0 when no id is left.
unsigned TextureBrickGL::recordFaces(std::vector<tag_mpoint>& positions,
                                     std::vector<tag_mpoint>& texCoords,
                                     std::vector<unsigned>& indices) {
    unsigned id = m_builder ? m_builder->glGenLists(1) : 0;
    if (!id) return 0;
    // glNewList and glEndList move the builder's current list, so it is saved here and set again
    // after recording.
    glBatchList* current = m_builder->currentList();
    m_builder->glNewList(id, 0);
    if (!positions.empty())
        m_builder->glNewListItem(GL_TRIANGLES, positions.data(), texCoords.data(), texCoords.data(),
                                 int(positions.size()), indices.data(), int(indices.size()));
    m_builder->glEndList();
    m_builder->setCurrentList(current);
    return id;
}

// The list is built once, and later calls do not look at the volume or texture box again.
void TextureBrickGL::drawVolumeFaces() {
    if (!m_builder) return;
    if (!m_faceList) {
        BBox volume = volumeBox(), texture(textureMin, textureMax);
        std::vector<tag_mpoint> positions, texCoords;
        // Corner c of the volume takes corner c of the texture box, so both boxes must number
        // their corners alike, in the order kBoxFaceIndices expects.
        for (int c = 0; c < 8; ++c) {
            positions.push_back({volume.corners[c].x, volume.corners[c].y, volume.corners[c].z});
            texCoords.push_back({texture.corners[c].x, texture.corners[c].y, texture.corners[c].z});
        }
        std::vector<unsigned> indices(kBoxFaceIndices, kBoxFaceIndices + 36);
        m_faceList = recordFaces(positions, texCoords, indices);
    }
    if (!m_faceList) return;  // id 0 would replay the immediate list
    // Longitude east, latitude north and radius up keep their handedness on
    // the globe: the faces stay counter-clockwise from outside everywhere.
    m_builder->glCallList(m_faceList);
}

void TextureBrickGL::drawSphericalShellFaces() {
    if (!m_builder) return;
    if (!m_faceList) {
        std::vector<tag_mpoint> positions, texCoords;
        std::vector<unsigned> indices;
        try {
            // The voxel counts of the brick are passed on with its volume box to shape the shell.
            // Building it can run out of memory, hence the try block.
            SphericalShell shell(volumeMin, volumeMax, textureSize[0], textureSize[1],
                                 textureSize[2]);
            // The shell's unit texture box onto this brick's texture box.
            for (size_t v = 0; v < shell.vertices.size(); ++v) {
                const auto& p = shell.vertices[v];
                const auto& t = shell.texCoords[v];
                positions.push_back({p.x, p.y, p.z});
                // For a texture box from 0.25 to 0.75, a shell coordinate of 0.2 becomes 0.25 +
                // 0.5 * 0.2 = 0.35.
                texCoords.push_back({lerp(textureMin.x, textureMax.x, t.x),
                                     lerp(textureMin.y, textureMax.y, t.y),
                                     lerp(textureMin.z, textureMax.z, t.z)});
            }
            indices.assign(shell.triangles.begin(), shell.triangles.end());
        } catch (const std::bad_alloc&) {
            fprintf(stderr, "TextureBrickGL::drawSphericalShellFaces(): memory allocation error\n");
            // A half-filled mesh could hold indices past its vertices, so everything is dropped.
            // recordFaces then makes a list without items, and since its id is kept, the shell is
            // not tried again on the next draw.
            positions.clear();
            texCoords.clear();
            indices.clear();
        }
        m_faceList = recordFaces(positions, texCoords, indices);
    }
    // The id is still 0 when the builder had none left; in that case the next call tries again.
    if (m_faceList) m_builder->glCallList(m_faceList);
}
