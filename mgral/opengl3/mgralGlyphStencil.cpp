/*
 * Shares a pixel block among copies by counting references: with two copies, the first release
 * lowers the count to 1 and the second frees the block. The count is a plain long, so copies on
 * several threads need outside locking.
 */
#include "mgral/opengl3/mgralGlyphStencil.h"

#include <cstdlib>

mgralGlyphStencil::mgralGlyphStencil() : first(0), second(0), m_block(nullptr) {}

mgralGlyphStencil::mgralGlyphStencil(int a, int b, void* data, bool notOwned)
    : first(a), second(b), m_block(new Block{data, notOwned, 1}) {}

mgralGlyphStencil::mgralGlyphStencil(const mgralGlyphStencil& o)
    : first(o.first), second(o.second), m_block(o.m_block) {
    if (m_block) ++m_block->references;
}

// The new block is taken before the old one is dropped: self-assignment is safe.
mgralGlyphStencil& mgralGlyphStencil::operator=(const mgralGlyphStencil& o) {
    first = o.first;
    second = o.second;
    if (o.m_block) ++o.m_block->references;
    release();
    m_block = o.m_block;
    return *this;
}

mgralGlyphStencil::~mgralGlyphStencil() { release(); }

void mgralGlyphStencil::release() {
    if (!m_block) return;
    if (--m_block->references <= 0) {
        // Owned data must come from malloc or its kin, since free() releases it; the Block record
        // is deleted in either case.
        if (!m_block->notOwned) std::free(m_block->data);
        delete m_block;
    }
    m_block = nullptr;
}
