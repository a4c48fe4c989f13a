// Batch lists: ids, recording, replay onto pixels, per-item colours, picking.
#include <cmath>
#include <vector>

#include "backend_fixture.h"
#include "mgral/opengl3/glBatchList.h"
#include "mgral/opengl3/glBatchListItem.h"

namespace {

std::vector<float> bufferFloats(const glBatchListItem& item, const glBatchListItem::Handle& buf,
                                int floats) {
    std::vector<float> out(static_cast<size_t>(floats));
    glBindBuffer(GL_ARRAY_BUFFER, *buf);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, floats * sizeof(float), out.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    (void)item;
    return out;
}

// The GL mode and index count of the draws seen.
std::vector<std::pair<unsigned int, int>> seenDraws;
void noteDraw(unsigned int mode, unsigned int, int, unsigned int, int count) {
    seenDraws.push_back({mode, count});
}

}  // namespace

TEST_F(BackendTest, IdsAreHandedOutAndReusedLowestFirst) {
    glBatchListBuilder* b = tk->batchListBuilder();
    const unsigned o = firstFreeId() - 1;  // the symbol lists come first
    EXPECT_EQ(b->glGenLists(1), o + 1);
    EXPECT_EQ(b->glGenLists(1), o + 2);
    EXPECT_EQ(b->glGenLists(1), o + 3);
    EXPECT_EQ(b->glGenLists(1), o + 4);
    EXPECT_EQ(b->glGenLists(1), o + 5);
    b->glDeleteLists(o + 4, 1);
    b->glDeleteLists(o + 2, 1);
    EXPECT_EQ(b->glGenLists(1), o + 2);
    EXPECT_EQ(b->glGenLists(1), o + 4);
    EXPECT_EQ(b->glGenLists(1), o + 6);
    EXPECT_EQ(b->glGenLists(0), 0u);
    EXPECT_EQ(b->glGenLists(-1), 0u);
    // A range: three consecutive ids after the last occupied slot.
    b->glDeleteLists(o + 2, 1);
    EXPECT_EQ(b->glGenLists(3), o + 7);
    EXPECT_EQ(b->glGenLists(1), o + 2);
}

TEST_F(BackendTest, DeleteRangesOutsideTheTableAreIgnored) {
    glBatchListBuilder* b = tk->batchListBuilder();
    const unsigned o = firstFreeId() - 1;
    for (int i = 0; i < 4; ++i) b->glGenLists(1);
    b->glDeleteLists(0, 1);
    b->glDeleteLists(o + 5, 1);
    b->glDeleteLists(o + 3, 3);
    for (unsigned id = o + 1; id <= o + 4; ++id) EXPECT_NE(b->list(id), nullptr) << id;
    b->glDeleteLists(o + 3, 2);
    EXPECT_EQ(b->list(o + 3), nullptr);
    EXPECT_EQ(b->list(o + 4), nullptr);
    EXPECT_NE(b->list(o + 2), nullptr);
    b->glCallList(o + 3);   // freed: draws nothing, no failure
    b->glCallList(o + 99);  // never handed out
    mgral::executeBatchList(4000000000u);
    EXPECT_EQ(mgral::rayIntersectObject(nullptr, o + 77, nullptr, nullptr),
              0);  // not a list: no crash
}

TEST_F(BackendTest, RecordedListReplaysOntoExactlyItsPixels) {
    const unsigned expected = firstFreeId();
    unsigned int id = mgral::newBatchList();
    ASSERT_EQ(id, expected);
    EXPECT_TRUE(tk->recording());
    tag_mpoint quad[4] = {{10, 20, 0}, {50, 20, 0}, {50, 60, 0}, {10, 60, 0}};
    mgral::drawGeometricObject(7, quad, 4);
    mgral::endBatchList();
    EXPECT_FALSE(tk->recording());
    EXPECT_EQ(countColor(frame(), 255, 255, 255), W * H) << "recording must not draw";

    mgral::foregroundColor3f(0, 0, 1);
    mgral::executeBatchList(id);
    QImage img = frame();
    gltest_save_png(img, "mgral_batch_list_replay");
    EXPECT_EQ(countColor(img, 0, 0, 255, 0), 40 * 40);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            bool inside = x >= 10 && x < 50 && y >= 20 && y < 60;
            ASSERT_EQ(qBlue(img.pixel(x, y)) == 255 && qRed(img.pixel(x, y)) == 0, inside)
                << x << "," << y;
        }
    // Replayed again under another transform: the same list, moved.
    clear(1, 1, 1);
    mgral::setupModelView(100, 0, 1, 1);
    mgral::executeBatchList(id);
    img = frame();
    EXPECT_EQ(countColor(img, 0, 0, 255, 0), 40 * 40);
    EXPECT_EQ(qBlue(img.pixel(130, 40)), 255);
    EXPECT_EQ(qRed(img.pixel(30, 40)), 255);
}

TEST_F(BackendTest, ReopenedListAppendsAndImmediateListIsRefilled) {
    glBatchListBuilder* b = tk->batchListBuilder();
    unsigned int id = 0;
    for (int i = 0; i < 7; ++i) id = b->glGenLists(1);
    const unsigned seventh = id;
    tag_mpoint p[2] = {{0, 0, 0}, {1, 1, 0}};
    b->glNewList(id, 0);
    b->glNewListItem(1, p, 2, nullptr, 0);
    b->glNewListItem(1, p, 2, nullptr, 0);
    b->glEndList();
    b->glNewList(seventh, 0);
    b->glNewListItem(1, p, 2, nullptr, 0);
    b->glEndList();
    EXPECT_EQ(b->list(seventh)->itemCount, 3);
    b->glNewList(seventh, 1);  // immediate flag: the id is ignored
    EXPECT_EQ(b->currentList(), b->list(0));
    EXPECT_EQ(b->list(0)->itemCount, 0);
    b->glEndList();
    EXPECT_EQ(b->list(seventh)->itemCount, 3);
    b->glNewList(seventh + 35, 0);  // unknown: nothing is current, items are dropped
    b->glNewListItem(1, p, 2, nullptr, 0);
    EXPECT_EQ(b->currentList(), nullptr);
    // mVertexData without the position flag records nothing.
    b->glNewList(seventh, 0);
    mVertexData v[2] = {};
    b->glNewListItem(1, MVERTEX_NORMAL, v, 2, nullptr, 0);
    b->glEndList();
    EXPECT_EQ(b->list(seventh)->itemCount, 3);
}

TEST_F(BackendTest, PerItemColoursReplayAndRestore) {
    // Two squares: the first recorded before any colour call (so black,
    // transparent), the second after a red one.
    unsigned int id = mgral::newBatchList();
    tag_mpoint a[4] = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}};
    tag_mpoint c[4] = {{40, 0, 0}, {60, 0, 0}, {60, 20, 0}, {40, 20, 0}};
    mgral::drawGeometricObject(9, a, 4);
    mgral::foregroundColor3f(1, 0, 0);
    mgral::drawGeometricObject(9, c, 4);
    mgral::endBatchList();
    glBatchList* list = tk->batchListBuilder()->list(id);
    ASSERT_TRUE(list->perItemColor);
    EXPECT_EQ(list->items[0].color.w, 0.0f);
    EXPECT_EQ(list->items[1].color.x, 1.0f);

    mgral::foregroundColor3f(0, 1, 0);
    mgral::executeBatchList(id);
    QImage img = frame();
    EXPECT_EQ(qRed(img.pixel(50, 10)), 255);
    EXPECT_EQ(qGreen(img.pixel(50, 10)), 0);
    EXPECT_EQ(qRed(img.pixel(10, 10)), 255);  // alpha 0 over white: unchanged
    EXPECT_EQ(qGreen(img.pixel(10, 10)), 255);
    EXPECT_EQ(tk->uniforms().color[1], 1.0f);  // the caller's colour is back
}

TEST_F(BackendTest, RectangleAndGridItems) {
    glBatchListBuilder* b = tk->batchListBuilder();
    unsigned int id = b->glGenLists(1);
    b->glNewList(id, 0);
    b->glNewListItem(4, 0, 0, 2, 1, 0, 0, 1, 1);
    float r0[] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 2, 0, 0, 2, 1, 0};
    float r1[] = {0, 1, 0, 0, 2, 0, 1, 1, 0, 1, 2, 0, 2, 1, 0, 2, 2, 0};
    float t0[12] = {0}, t1[12] = {0};
    float* xy[2] = {r0, r1};
    float* uv[2] = {t0, t1};
    b->glNewListItem(4, xy, uv, 2, 3);
    b->glEndList();
    glBatchList* list = b->list(id);
    ASSERT_EQ(list->itemCount, 2);
    const glBatchListItem& rect = list->items[0];
    EXPECT_EQ(rect.vertexCount, 4);
    ASSERT_TRUE(rect.indexCopy);
    EXPECT_EQ(*rect.indexCopy, (std::vector<unsigned int>{0, 1, 2, 2, 1, 3}));
    std::vector<float> pos = bufferFloats(rect, rect.positionBuffer, 12);
    EXPECT_EQ(pos[3], 2.0f);  // (x1, y0)
    EXPECT_EQ(pos[7], 1.0f);  // (x0, y1)
    const glBatchListItem& grid = list->items[1];
    EXPECT_EQ(grid.vertexCount, 9);
    EXPECT_EQ(grid.indexCount, 24);
    // The last grid row takes the second points of the last strip.
    std::vector<float> gp = bufferFloats(grid, grid.positionBuffer, 27);
    EXPECT_EQ(gp[3 * 6 + 1], 2.0f);
    EXPECT_EQ(gp[3 * 3 + 1], 1.0f);
}

TEST_F(BackendTest, IntersectPicksTheNearestTriangleInFront) {
    glBatchListBuilder* b = tk->batchListBuilder();
    unsigned int id = b->glGenLists(1);
    b->glNewList(id, 0);
    // Planes z = 0 and z = -2 in front of an eye at z = 4, one at z = 6 behind it.
    for (float z : {6.0f, 0.0f, -2.0f}) {
        tag_mpoint p[4] = {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}};
        unsigned int idx[6] = {0, 1, 2, 0, 2, 3};
        b->glNewListItem(4, p, 4, idx, 6);
    }
    b->glEndList();
    float origin[3] = {0.2f, 0.1f, 4}, dir[3] = {0, 0, -1}, hit[4] = {9, 9, 9, 9}, t = 0;
    int hits = 0;
    EXPECT_EQ(b->list(id)->intersect(origin, dir, &hits, hit, &t), 2);
    EXPECT_FLOAT_EQ(t, 4.0f);
    EXPECT_FLOAT_EQ(hit[2], 0.0f);
    EXPECT_FLOAT_EQ(hit[3], 1.0f);
    float up[3] = {0, 0, 1};
    hit[0] = 9;
    // Looking along +z only the plane at z = 6 lies ahead.
    EXPECT_EQ(b->list(id)->intersect(origin, up, &hits, hit, &t), 1);
    EXPECT_FLOAT_EQ(t, 2.0f);
    // Non-indexed triangles cannot be picked.
    unsigned int plain = b->glGenLists(1);
    b->glNewList(plain, 0);
    tag_mpoint tri[3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    b->glNewListItem(4, tri, 3, nullptr, 0);
    b->glEndList();
    EXPECT_EQ(b->list(plain)->intersect(origin, dir, &hits, hit, &t), 0);
    EXPECT_FLOAT_EQ(t, 10000.0f);
}

// Lines of one list (loops, strips, dashed) and its fills in their own
// colours: the recorded list draws them in one call per kind, onto the same
// pixels as drawing each item by itself.
TEST_F(BackendTest, MergedListMatchesItemByItemDrawing) {
    const float colours[4][3] = {{1, 0, 0}, {0, 0.5f, 0}, {0, 0, 1}, {0.5f, 0, 0.5f}};
    tag_mpoint loop1[4] = {{5, 5, 0}, {45, 5, 0}, {45, 45, 0}, {5, 45, 0}};
    tag_mpoint loop2[3] = {{60, 10, 0}, {100, 10, 0}, {80, 50, 0}};
    tag_mpoint strip[4] = {{110, 5, 0}, {150, 25, 0}, {110, 45, 0}, {150, 65, 0}};
    tag_mpoint tri[6] = {{10, 70, 0}, {60, 70, 0},  {10, 110, 0},
                         {70, 70, 0}, {120, 70, 0}, {70, 110, 0}};
    auto drawAll = [&] {
        mgral::foregroundColor3f(colours[0][0], colours[0][1], colours[0][2]);
        mgral::drawGeometricObject(2, loop1, 4);
        mgral::foregroundColor3f(colours[1][0], colours[1][1], colours[1][2]);
        mgral::drawGeometricObject(2, loop2, 3);
        mgral::foregroundColor3f(colours[2][0], colours[2][1], colours[2][2]);
        mgral::drawGeometricObject(3, strip, 4);
        mgral::foregroundColor3f(colours[3][0], colours[3][1], colours[3][2]);
        mgral::drawGeometricObject(4, tri, 6);
    };
    for (unsigned short pattern : {0xFFFF, 0x0F0F}) {
        mgral::setLineStyle(1, pattern);
        clear(1, 1, 1);
        drawAll();
        const QImage single = frame();
        unsigned int id = mgral::newBatchList();
        drawAll();
        mgral::endBatchList();
        clear(1, 1, 1);
        const unsigned long before = mgral_opengl3::drawCallCount();
        mgral::executeBatchList(id);
        EXPECT_EQ(mgral_opengl3::drawCallCount() - before, 2u) << "lines, then triangles";
        const QImage merged = frame();
        if (pattern != 0xFFFF) gltest_save_png(merged, "mgral_batch_list_merged");
        int differing = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) differing += single.pixel(x, y) != merged.pixel(x, y);
        // The dashes of a closing segment run on from the loop instead of back from its
        // start: at most the closing segments' 85 pixels differ.
        EXPECT_LE(differing, pattern == 0xFFFF ? 0 : 85) << std::hex << pattern;
        EXPECT_GT(countColor(merged, 0, 128, 0), 20);
        EXPECT_GT(countColor(merged, 128, 0, 128), 1000);
        mgral::deleteBatchLists(id, 1);
    }
    mgral::setLineStyle(1, 0xFFFF);
}

// Hundreds of small rings in a list (the islands of a coastline) go to GL as one draw of
// separate segments, not one strip per ring, and light the pixels drawing each ring does.
TEST_F(BackendTest, ManyRingsAreOneDrawOfSegments) {
    std::vector<std::vector<tag_mpoint>> rings;
    for (int k = 0; k < 300; ++k) {
        const float x = 5 + (k % 20) * 7.5f, y = 5 + (k / 20) * 7.5f;
        rings.push_back({{x, y, 0}, {x + 4, y, 0}, {x + 4, y + 4, 0}, {x, y + 4, 0}});
    }
    mgral::foregroundColor3f(0, 0, 0);
    for (auto& r : rings) mgral::drawGeometricObject(2, r.data(), 4);
    const QImage single = frame();
    unsigned int id = mgral::newBatchList();
    for (auto& r : rings) mgral::drawGeometricObject(2, r.data(), 4);
    mgral::endBatchList();
    clear(1, 1, 1);
    seenDraws.clear();
    glBatchListItem::observer = noteDraw;
    mgral::executeBatchList(id);
    glBatchListItem::observer = nullptr;
    ASSERT_EQ(seenDraws.size(), 1u);
    EXPECT_EQ(seenDraws[0].first, unsigned(GL_LINES));
    EXPECT_EQ(seenDraws[0].second, 300 * 4 * 2) << "two indices a segment, the closing one too";
    const QImage merged = frame();
    int differing = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) differing += single.pixel(x, y) != merged.pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(countColor(merged, 0, 0, 0), 300 * 12);
    mgral::deleteBatchLists(id, 1);
}

// A long line with sub-pixel wiggles: drawn from a list at the chart's scale
// it sends far fewer vertices and stays within a pixel of the full line;
// zoomed in it sends most of them again.
TEST_F(BackendTest, LongLinesAreSimplifiedToHalfAPixel) {
    std::vector<tag_mpoint> line;
    for (float x = 5; x < 155; x += 0.25f)
        line.push_back({x, 60 + 20 * std::sin(x / 20) + 0.2f * std::sin(x * 7), 0});
    const int n = static_cast<int>(line.size());
    mgral::foregroundColor3f(0, 0, 0);
    mgral::drawGeometricObject(3, line.data(), n);
    const QImage full = frame();
    unsigned int id = mgral::newBatchList();
    mgral::drawGeometricObject(3, line.data(), n / 2 + 1);
    mgral::drawGeometricObject(3, line.data() + n / 2, n - n / 2);
    mgral::endBatchList();
    clear(1, 1, 1);
    unsigned long before = mgral_opengl3::drawnVertexCount();
    mgral::executeBatchList(id);
    const unsigned long sent = mgral_opengl3::drawnVertexCount() - before;
    EXPECT_LT(sent, static_cast<unsigned long>(n) / 4);
    const QImage simplified = frame();
    gltest_save_png(simplified, "mgral_simplified_line");
    // Every dark pixel of one picture has a dark pixel of the other within one pixel.
    auto dark = [](const QImage& img, int x, int y) {
        return x >= 0 && y >= 0 && x < W && y < H && qRed(img.pixel(x, y)) < 128;
    };
    auto near = [&](const QImage& img, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dark(img, x + dx, y + dy)) return true;
        return false;
    };
    int lit = 0, strays = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (dark(simplified, x, y)) ++lit, strays += !near(full, x, y);
            if (dark(full, x, y)) strays += !near(simplified, x, y);
        }
    EXPECT_GT(lit, 140);
    EXPECT_EQ(strays, 0);
    // Zoomed in ten times the line lies off the canvas: nothing of it is sent.
    mgral::setupModelView(0, 0, 10, 10);
    before = mgral_opengl3::drawnVertexCount();
    mgral::executeBatchList(id);
    EXPECT_EQ(mgral_opengl3::drawnVertexCount() - before, 0u);
    // Drawn whole there, half a pixel is finer than the wiggles: most vertices go.
    glBatchGroup::culling = false;
    before = mgral_opengl3::drawnVertexCount();
    mgral::executeBatchList(id);
    glBatchGroup::culling = true;
    EXPECT_GT(mgral_opengl3::drawnVertexCount() - before, static_cast<unsigned long>(3 * n / 4));
    mgral::deleteBatchLists(id, 1);
}

namespace {

std::vector<bool> blendingAtDraws;
void noteBlending(unsigned int, unsigned int, int, unsigned int, int) {
    blendingAtDraws.push_back(glIsEnabled(GL_BLEND) == GL_TRUE);
}

}  // namespace

// A list in an opaque colour goes to GL unblended, onto the pixels blending gives; a
// translucent colour, or a blend function other than drawing over, is still blended. Blending
// is on again after each.
TEST_F(BackendTest, OpaqueListsAreDrawnUnblendedOntoTheSamePixels) {
    tag_mpoint left[4] = {{10, 10, 0}, {40, 10, 0}, {40, 40, 0}, {10, 40, 0}};
    tag_mpoint right[4] = {{60, 10, 0}, {90, 10, 0}, {90, 40, 0}, {60, 40, 0}};
    const unsigned int id = mgral::newBatchList();
    mgral::drawGeometricObject(9, left, 4);
    mgral::drawGeometricObject(9, right, 4);
    mgral::endBatchList();
    struct Case {
        float alpha;
        GLenum source, destination;
        bool blended;
        int red, green;  // over grey (128)
    } cases[] = {{1, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false, 255, 0},
                 {0.5f, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true, 191, 64},
                 {1, GL_ONE, GL_ONE, true, 255, 128}};
    glBatchListItem::observer = noteBlending;
    for (const Case& c : cases) {
        clear(0.5f, 0.5f, 0.5f);
        glBlendFunc(c.source, c.destination);
        mgral::foregroundColor4f(1, 0, 0, c.alpha);
        blendingAtDraws.clear();
        mgral::executeBatchList(id);
        const QImage img = frame();
        ASSERT_EQ(blendingAtDraws.size(), 1u) << c.alpha;
        EXPECT_EQ(blendingAtDraws[0], c.blended) << c.alpha << " " << c.source;
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        for (int x : {25, 75}) {
            EXPECT_NEAR(qRed(img.pixel(x, 25)), c.red, 1) << c.alpha << " " << c.source;
            EXPECT_NEAR(qGreen(img.pixel(x, 25)), c.green, 1) << c.alpha << " " << c.source;
        }
    }
    glBatchListItem::observer = nullptr;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    mgral::deleteBatchLists(id, 1);
}
