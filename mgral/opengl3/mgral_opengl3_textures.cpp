/*
 * Turns blocks of RGBA pixels into OpenGL textures and draws them through batch lists.
 * generateTexture enters a new texture in m_textureGridLists with its list number; drawTextureList
 * finds that number, records geometry if the list is still empty, then binds the texture and calls
 * the list. Deletion has to go through deleteTextures or releaseTextures, which drop the texture,
 * its list and its map entry together.
 */
#include <GL/glew.h>
#include <GL/glu.h>

#include <new>
#include <vector>

#include "mgral/mRenderMath.h"
#include "mgral/opengl3/glBatchList.h"
#include "mgral/opengl3/glBatchListBuilder.h"
#include "mgral/opengl3/mgral_opengl3.h"

// Image textures: RGBA blocks made into textures of power-of-two sides, each
// with one batch list that keeps the geometry of its first draw. Neither
// making nor drawing one changes the builder's current list.

namespace {

// Pixel store settings belong to the context and outlast a call, so a row length or skip left by
// another upload would shift or shear the image read next.
void defaultUnpackState() {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
}

}  // namespace

// Returns 0 on failure and leaves width and height alone. On success they are overwritten with the
// size uploaded, which differs from the size passed in when the image was scaled.
unsigned int mgral_opengl3::generateTexture(void* rgba, int* width, int* height) {
    if (!rgba || !width || !height || *width < 1 || *height < 1) return 0;
    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    if (max < 1) return 0;
    int w = *width, h = *height;
    const void* pixels = rgba;
    std::vector<unsigned char> scaled;
    if (!mRender::isPowerOfTwo(w) || !mRender::isPowerOfTwo(h) || w > max || h > max) {
        const int sw = mRender::getNearestPowerOfTwo(w, max);
        const int sh = mRender::getNearestPowerOfTwo(h, max);
        bool ok = true;
        try {
            // The cast comes first so that the product is taken in size_t: two sides of 32768 need
            // 4294967296 bytes, more than a 32-bit int holds.
            scaled.resize(static_cast<size_t>(sw) * sh * 4);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        if (ok) {
            // gluScaleImage reads its source by the unpack settings and writes by the pack
            // settings. Both must mean tightly packed rows, or it would write past the end of
            // scaled.
            defaultUnpackState();
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            glPixelStorei(GL_PACK_SKIP_ROWS, 0);
            glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
            ok = gluScaleImage(GL_RGBA, w, h, GL_UNSIGNED_BYTE, rgba, sw, sh, GL_UNSIGNED_BYTE,
                               scaled.data()) == 0;
        }
        if (ok) {
            w = sw;
            h = sh;
            pixels = scaled.data();
        } else if (w > max || h > max) {
            return 0;  // neither scaled nor small enough to upload as it is
        }
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    if (id == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    defaultUnpackState();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
    // A texture without a list is kept too (list 0): its draws do nothing,
    // and the backend still deletes it.
    m_textureGridLists[id] = m_builder->glGenLists(1);
    *width = w;
    *height = h;
    return id;
}

// record runs only while the list has no items, so coordinates passed to later draws of the same
// texture are ignored.
template <class Record>
void mgral_opengl3::drawTextureList(unsigned int id, Record record) {
    auto it = m_textureGridLists.find(id);
    // An id not made by generateTexture is entered with list 0: nothing is drawn for it, but
    // releaseTextures will delete it along with the others.
    if (it == m_textureGridLists.end()) it = m_textureGridLists.emplace(id, 0u).first;
    glBatchList* list = it->second ? m_builder->list(it->second) : nullptr;
    if (!list) return;
    if (list->itemCount == 0) {
        // The list being built by the caller is put back after recording, so a first draw may fall
        // in the middle of another recording.
        glBatchList* current = m_builder->currentList();
        m_builder->glNewList(it->second, 0);
        record();
        m_builder->setCurrentList(current);
    }
    glActiveTexture(GL_TEXTURE0 + m_uniforms.textureUnit);
    glBindTexture(GL_TEXTURE_2D, id);
    enableTextureInShader(1);
    m_builder->glCallList(it->second);
    enableTextureInShader(0);
}

void mgral_opengl3::drawTexture(unsigned int id, float** xy, float** uv, int nx, int ny) {
    if (!glIsTexture(id)) return;
    drawTextureList(id, [&] { m_builder->glNewListItem(GL_TRIANGLES, xy, uv, nx, ny); });
}

void mgral_opengl3::drawTexture(unsigned int id, float x0, float y0, float x1, float y1) {
    drawTextureList(id, [&] {
        m_builder->glNewListItem(GL_TRIANGLES, x0, y0, x1, y1, 0.0f, 0.0f, 1.0f, 1.0f);
    });
}

void mgral_opengl3::drawTexture3(unsigned int id, float** xy, float** uv, int nx, int ny) {
    // The winding is read and put back instead of being reset to GL_CCW, so a caller that already
    // draws with GL_CW keeps its setting.
    GLint frontFace = GL_CCW;
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    glFrontFace(GL_CW);
    drawTexture(id, xy, uv, nx, ny);
    glFrontFace(frontFace);
}

void mgral_opengl3::deleteTextures(int count, const unsigned int* ids) {
    if (count <= 0 || !ids) return;
    glDeleteTextures(count, ids);
    for (int i = 0; i < count; ++i) {
        // An id given twice is found only the first time, so its list is deleted once.
        auto it = m_textureGridLists.find(ids[i]);
        if (it == m_textureGridLists.end()) continue;
        m_builder->glDeleteLists(it->second, 1);
        m_textureGridLists.erase(it);
    }
}

int mgral_opengl3::getMaxTextureSize() {
    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    return max;
}

void mgral_opengl3::releaseTextures() {
    for (const auto& t : m_textureGridLists) {
        GLuint id = t.first;
        if (glIsTexture(id)) glDeleteTextures(1, &id);
        if (m_builder) m_builder->glDeleteLists(t.second, 1);
    }
    // Cleared after the loop, since erasing entries inside it would invalidate the iterator in
    // use.
    m_textureGridLists.clear();
}
