/*
 * Keeps a sparse two-level table: code / 256 picks a page and the remainder a slot, so code 321 is
 * slot 65 of page 1. insert allocates what it needs, and clear nulls the page pointers it frees,
 * so find and insert still work afterwards.
 */
#include "mgral/opengl3/mgralCharToGlyphIndexMap.h"

#include <cstring>

mgralCharToGlyphIndexMap::mgralCharToGlyphIndexMap() : m_pages(nullptr) {}

mgralCharToGlyphIndexMap::~mgralCharToGlyphIndexMap() {
    clear();
    delete[] m_pages;
}

long mgralCharToGlyphIndexMap::find(unsigned long code) const {
    if (!m_pages || !inRange(code)) return 0;
    const long* page = m_pages[code / kPageSize];
    if (!page) return 0;
    const long position = page[code % kPageSize];
    // An unfilled slot holds -1 and reads as 0, the same answer as a page that was not made.
    return position < 0 ? 0 : position;
}

void mgralCharToGlyphIndexMap::insert(unsigned long code, long position) {
    if (!inRange(code)) return;
    if (!m_pages) {
        m_pages = new long*[kPageCount];
        for (int i = 0; i < kPageCount; ++i) m_pages[i] = nullptr;
    }
    long*& page = m_pages[code / kPageSize];
    if (!page) {
        page = new long[kPageSize];
        std::memset(page, 0xFF, sizeof(long) * kPageSize);  // -1: absent
    }
    page[code % kPageSize] = position;
}

void mgralCharToGlyphIndexMap::clear() {
    if (!m_pages) return;
    for (int i = 0; i < kPageCount; ++i) {
        delete[] m_pages[i];
        m_pages[i] = nullptr;
    }
}
