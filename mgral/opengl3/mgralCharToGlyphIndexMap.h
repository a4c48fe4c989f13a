#ifndef MGRAL_OPENGL3_MGRALCHARTOGLYPHINDEXMAP_H
#define MGRAL_OPENGL3_MGRALCHARTOGLYPHINDEXMAP_H

// Character code (0 to 65535) -> position in a font's glyph list: a
// directory of 256 pages of 256 positions, made on first insertion.
// Absent codes, and codes outside the range, find position 0.
class mgralCharToGlyphIndexMap {
  public:
    enum { kPageSize = 256, kPageCount = 256, kCodeLimit = kPageSize * kPageCount };

    mgralCharToGlyphIndexMap();
    ~mgralCharToGlyphIndexMap();

    long find(unsigned long code) const;
    void insert(unsigned long code, long position);  // codes outside the range are ignored
    void clear();                                    // drops the pages, keeps the directory

    static bool inRange(unsigned long code) { return code < kCodeLimit; }
    bool hasPage(int page) const { return m_pages && m_pages[page]; }

  private:
    mgralCharToGlyphIndexMap(const mgralCharToGlyphIndexMap&) = delete;
    mgralCharToGlyphIndexMap& operator=(const mgralCharToGlyphIndexMap&) = delete;

    long** m_pages;  // null until the first insertion
};

#endif
