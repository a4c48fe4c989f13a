#ifndef MGRAL_OPENGL3_MGRALGLYPHSTENCIL_H
#define MGRAL_OPENGL3_MGRALGLYPHSTENCIL_H

// A shared block of glyph pixels with two integers beside it. Copies share
// the block; the last one releases the data with free() unless it was
// marked as not owned.
class mgralGlyphStencil {
  public:
    mgralGlyphStencil();
    mgralGlyphStencil(int first, int second, void* data, bool notOwned);
    mgralGlyphStencil(const mgralGlyphStencil& other);
    mgralGlyphStencil& operator=(const mgralGlyphStencil& other);
    ~mgralGlyphStencil();

    void* data() const { return m_block ? m_block->data : nullptr; }
    long useCount() const { return m_block ? m_block->references : 0; }

    int first, second;

  private:
    struct Block {
        void* data;
        bool notOwned;
        long references;
    };
    void release();

    Block* m_block;
};

#endif
