// Symbol lists of the OpenGL 3 toolkit: how they are built and kept, and
// where the drawing operations put them on screen.
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "backend_fixture.h"
#include "mgral/mRenderMath.h"
#include "mgral/mgral_resource.h"
#include "mgral/opengl3/glBatchList.h"
#include "mgral/opengl3/glBatchListItem.h"

namespace {

typedef std::function<QPointF(float, float)> SymbolToPixel;

std::vector<float> positions(const glBatchListItem& item) {
    std::vector<float> out(static_cast<size_t>(item.vertexCount) * 3);
    glBindBuffer(GL_ARRAY_BUFFER, *item.positionBuffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, out.size() * sizeof(float), out.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
}

// Ink (a dark pixel on white) within r pixels of p.
bool inkNear(const QImage& img, QPointF p, int r = 2) {
    const int cx = static_cast<int>(std::lround(p.x())), cy = static_cast<int>(std::lround(p.y()));
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            if (x >= 0 && y >= 0 && x < img.width() && y < img.height() &&
                qRed(img.pixel(x, y)) < 128)
                return true;
    return false;
}

// The wind barb of 13 m/s (three barbs, no half barb) seen through a map
// from symbol units to pixels: staff, its three barbs on the +x side and
// nothing where a fourth barb, a half barb or a mirrored barb would be.
void expectThreeBarbs(const QImage& img, const SymbolToPixel& at) {
    for (float y : {25.0f, 50.0f, 75.0f}) EXPECT_TRUE(inkNear(img, at(0, y))) << "staff at " << y;
    for (float y : {100.0f, 80.0f, 60.0f}) {
        EXPECT_TRUE(inkNear(img, at(30, y + 30 * 20 / 36.0f))) << "barb from " << y;
        EXPECT_FALSE(inkNear(img, at(-30, y + 30 * 20 / 36.0f), 1)) << "mirrored barb at " << y;
    }
    EXPECT_FALSE(inkNear(img, at(30, 40 + 30 * 20 / 36.0f), 1)) << "a fourth barb";
    EXPECT_FALSE(inkNear(img, at(0, 112), 1)) << "the staff ends at 100";
}

}  // namespace

class SymbolTest : public BackendTest {
  protected:
    mgral_resource* res() { return tk->symbolResource(); }

    // Pixel of a model point under the current model-view-projection.
    QPointF project(float x, float y, float z) {
        float v[4] = {x, y, z, 1}, c[4];
        mRender::vector_transform(tk->uniforms().mvpMatrix.m, v, c);
        return QPointF((c[0] / c[3] + 1) * 0.5 * W, (1 - c[1] / c[3]) * 0.5 * H);
    }

    void setup3(int dimension) {
        mgral::setDimension(dimension);
        mgral::setupProjectionViewport(W, H);
        float q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1}, t[3] = {0, 0, 0};
        mgral::setupModelView3(q, s, t);
        clear(1, 1, 1);
    }

    // A frame of one drawing, on white, in black.
    QImage drawn(const std::function<void()>& draw) {
        clear(1, 1, 1);
        mgral::foregroundColor3f(0, 0, 0);
        draw();
        return frame();
    }
};

TEST_F(SymbolTest, EveryListIsBuiltAtStartUpWithConsecutiveIdsPerFamily) {
    ASSERT_NE(res(), nullptr);
    EXPECT_EQ(glBatchListBuilder::allLists.size(), 284u);
    std::set<unsigned> ids;
    for (int slot = 0; slot < mgral_resource::kListCount; ++slot) {
        const unsigned id = res()->list(slot);
        ASSERT_NE(tk->batchListBuilder()->list(id), nullptr) << "slot " << slot;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 284u);
    struct Family {
        int slot, count;
    } families[] = {
        {mgral_resource::kWindSpeedSlot, 80},     {mgral_resource::kCloudAmountSlot, 11},
        {mgral_resource::kCloudFormSlot, 9},      {mgral_resource::kCloudFormSlot + 9, 9},
        {mgral_resource::kCloudFormSlot + 18, 9}, {mgral_resource::kWeatherTableSlot, 116}};
    for (const Family& f : families)
        for (int k = 1; k < f.count; ++k)
            EXPECT_EQ(res()->list(f.slot + k), res()->list(f.slot) + k) << f.slot << "+" << k;
    // The special lists are released as the run from the calm symbol on.
    std::set<unsigned> special;
    for (int k = 0; k < 40; ++k) special.insert(res()->specialList(k));
    const unsigned calm = res()->specialList(mgral_resource::kWindCalm);
    EXPECT_EQ(*special.begin(), calm);
    EXPECT_EQ(*special.rbegin(), calm + 39);
    EXPECT_EQ(special.size(), 40u);
}

TEST_F(SymbolTest, ReleaseDeletesExactlyTheResourceLists) {
    glBatchListBuilder* b = tk->batchListBuilder();
    const unsigned mine = b->glGenLists(1);
    std::vector<unsigned> ids;
    for (int slot = 0; slot < mgral_resource::kListCount; ++slot) ids.push_back(res()->list(slot));
    res()->release_resource();
    for (unsigned id : ids) EXPECT_EQ(b->list(id), nullptr) << id;
    EXPECT_NE(b->list(mine), nullptr);
    // Again: nothing left to delete; the freed slots draw nothing.
    res()->release_resource();
    EXPECT_NE(b->list(mine), nullptr);
    EXPECT_EQ(res()->windSpeedList(12), mgral_resource::noList);
    QImage img = drawn([] { mgral::drawWind(12.0f, 0, 80, 100, 0.5f, 1); });
    EXPECT_EQ(countColor(img, 255, 255, 255), W * H);
}

TEST_F(SymbolTest, WindListsHoldStaffBarbsAndPennants) {
    glBatchListBuilder* b = tk->batchListBuilder();
    auto items = [&](int speed) { return b->list(res()->windSpeedList(speed))->items; };
    // 0 m/s: the bare staff.
    auto it = items(0);
    ASSERT_EQ(it.size(), 1u);
    EXPECT_EQ(it[0].mode, 1u);
    EXPECT_EQ(positions(it[0]), (std::vector<float>{0, 0, 0, 0, 100, 0}));
    // 2 m/s: a half barb at the staff's end.
    it = items(2);
    ASSERT_EQ(it.size(), 2u);
    EXPECT_EQ(positions(it[1]), (std::vector<float>{0, 100, 0, 20, 110, 0}));
    // 20 m/s: one pennant (outline and fill) and nothing else.
    it = items(20);
    ASSERT_EQ(it.size(), 3u);
    EXPECT_EQ(it[1].mode, 3u);
    EXPECT_EQ(positions(it[1]), (std::vector<float>{0, 100, 0, 36, 100, 0, 0, 80, 0}));
    EXPECT_EQ(it[2].mode, 4u);
    // 24 m/s: the barb follows one free step below the pennant.
    it = items(24);
    ASSERT_EQ(it.size(), 4u);
    EXPECT_EQ(positions(it[3]), (std::vector<float>{0, 60, 0, 36, 80, 0}));
    // 79 m/s: 3 pennants, 4 barbs, a half barb: the staff grows so that
    // every feather stays between the station and its end.
    it = items(79);
    ASSERT_EQ(it.size(), 5u);
    const std::vector<float> staff = positions(it[0]);
    EXPECT_EQ(staff[4], 160.0f);
    for (size_t k = 1; k < it.size(); ++k) {
        const std::vector<float> p = positions(it[k]);
        for (size_t i = 1; i < p.size(); i += 3) {
            EXPECT_GE(p[i], 0.0f);
            EXPECT_LE(p[i], 170.0f);
        }
    }
}

TEST_F(SymbolTest, StrokeListsHoldALoopPerCircleAndAStripPerLine) {
    glBatchListBuilder* b = tk->batchListBuilder();
    // MW60, the rain dot: two circles.
    const auto& dot = b->list(res()->weatherTableList(58))->items;
    ASSERT_EQ(dot.size(), 2u);
    for (const glBatchListItem& item : dot) {
        EXPECT_EQ(item.mode, 2u);
        EXPECT_EQ(item.vertexCount, 36);
    }
    // MN1: the circle, then its vertical diameter from (0, 40) to (0, -40).
    const auto& one = b->list(res()->weatherTableList(106))->items;
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].mode, 2u);
    EXPECT_EQ(one[1].mode, 3u);
    EXPECT_EQ(positions(one[1]), (std::vector<float>{0, 40, 0, 0, -40, 0}));
    // MCL6, stratus: one line, centred.
    const auto& stratus = b->list(res()->cloudFormList(5))->items;
    ASSERT_EQ(stratus.size(), 1u);
    EXPECT_EQ(positions(stratus[0]), (std::vector<float>{-25, 0, 0, 25, 0, 0}));
}

TEST_F(SymbolTest, StationDotSitsAtItsPlaceMovedByTheOffsets) {
    mgral::setupModelView(10, 5, 2, 2);
    QImage img = drawn([] { mgral::drawStationAsDot(50, 40, 1, -0.5f, 0.5f, 1); });
    gltest_save_png(img, "mgral_station_dot");
    // (50, 40) on the map is pixel (110, 85); the offsets move it 10 and -5.
    EXPECT_TRUE(inkNear(img, QPointF(120, 80), 0));
    EXPECT_TRUE(inkNear(img, QPointF(125, 80), 0));
    EXPECT_FALSE(inkNear(img, QPointF(128, 80), 0));  // radius 12 x 0.5
    const int area = W * H - countColor(img, 255, 255, 255);
    EXPECT_NEAR(area, 3.14159 * 36, 12);
}

TEST_F(SymbolTest, FlatWindPointsWhereTheWindComesFrom) {
    // 12.6 m/s rounds to 13: three barbs, on the right of a staff pointing up.
    const float size = 0.5f;
    QImage img = drawn([&] { mgral::drawWind(12.6f, 0, 80, 100, size, 1); });
    gltest_save_png(img, "mgral_wind_flat_north");
    expectThreeBarbs(img,
                     [&](float sx, float sy) { return QPointF(80 + size * sx, 100 - size * sy); });
    // From the east: the staff points right, the barbs below it.
    mgral::setupModelView(20, 10, 2, 2);  // map (30, 45) is pixel (80, 100)
    img = drawn([&] { mgral::drawWind(12.6f, 90, 30, 45, size, 1); });
    expectThreeBarbs(img,
                     [&](float sx, float sy) { return QPointF(80 + size * sy, 100 + size * sx); });
}

TEST_F(SymbolTest, SpeedsRoundToTheirListAndFixedBarbsMatchTheSpeedLists) {
    auto wind = [&](float speed) {
        return drawn([&] { mgral::drawWind(speed, 30, 80, 90, 0.5f, 1); });
    };
    struct {
        float a, b;
        bool same;
    } pairs[] = {{200, 79.5f, true},  {-3, 0, true},     {0.49f, 0, true},     {1.5f, 2.4f, true},
                 {1.4f, 1.5f, false}, {12.6f, 13, true}, {77.4f, 77.5f, false}};
    for (const auto& p : pairs) EXPECT_EQ(wind(p.a) == wind(p.b), p.same) << p.a << " " << p.b;
    // 0.4 m/s: a bare staff, 20 pixels long at size 0.2, toward the east.
    QImage img = drawn([] { mgral::drawWind(0.4f, 90, 40, 60, 0.2f, 1); });
    EXPECT_TRUE(inkNear(img, QPointF(58, 60), 0));
    EXPECT_FALSE(inkNear(img, QPointF(62, 60), 1));
    EXPECT_EQ(W * H - countColor(img, 255, 255, 255, 100), 20);

    const int fixed[10][2] = {{102, 4},  {103, 8},  {104, 10}, {105, 12}, {106, 16},
                              {107, 20}, {108, 24}, {109, 26}, {110, 32}, {111, 36}};
    for (const auto& f : fixed) {
        QImage byCode = drawn([&] { mgral::drawWind(f[0], 30.0f, 80, 90, 0.5f, 1); });
        EXPECT_TRUE(byCode == wind(static_cast<float>(f[1]))) << f[0];
    }
    EXPECT_TRUE(drawn([] { mgral::drawWind(211, 30.0f, 80, 90, 0.5f, 1); }) == wind(20));
}

TEST_F(SymbolTest, CodesSelectTheirListsAndNothingOutsideTheTables) {
    mgral_resource* r = res();
    typedef mgral_resource R;
    struct {
        int code, index;
        unsigned expected;
    } weather[] = {
        {101, 0, r->specialList(R::kWindCalm)},
        {112, 0, r->specialList(R::kRainLight)},
        {117, 0, r->specialList(R::kRainExtraDownpour)},
        {129, 0, r->specialList(R::kSandStorm)},
        {130, 0, r->specialList(R::kSandStormLight)},
        {136, 0, r->specialList(R::kThunderstorm)},
        {223, 0, r->specialList(R::kThunderstorm)},
        {137, 0, r->specialList(R::kHail)},
        {212, 0, r->specialList(R::kHail)},
        {139, 0, r->specialList(R::kCyclostropic)},
        {140, 0, r->specialList(R::kTyphoon)},
        {165, 0, r->weatherTableList(105)},
        {165, 10, r->weatherTableList(115)},
        {166, 0, r->cloudFormList(0)},
        {167, 4, r->cloudFormList(13)},
        {168, 8, r->cloudFormList(26)},
        {169, 58, r->weatherTableList(58)},
        {169, 115, r->weatherTableList(115)},
        {224, 0, r->weatherTableList(17)},
        {211, 0, R::noList},
        {111, 0, R::noList},
        {141, 0, R::noList},
        {165, 11, R::noList},
        {166, -1, R::noList},
        {168, 9, R::noList},
        {169, 116, R::noList},
        {169, -1, R::noList},
    };
    for (const auto& w : weather)
        EXPECT_EQ(tk->getWeatherSymbolList(w.code, w.index), w.expected)
            << w.code << "/" << w.index;
    struct {
        int code;
        unsigned expected;
    } winds[] = {{102, r->specialList(R::kFixedWind4)},
                 {111, r->specialList(R::kFixedWind36)},
                 {211, r->specialList(R::kFixedWind20)},
                 {139, r->specialList(R::kCyclostropic)},
                 {101, R::noList},
                 {112, R::noList}};
    for (const auto& w : winds) EXPECT_EQ(tk->getWindList(w.code), w.expected) << w.code;
    for (int s = 0; s <= 8; ++s) EXPECT_NE(tk->getGeometricShapeList(s), R::noList) << s;
    EXPECT_EQ(tk->getGeometricShapeList(9), R::noList);
    EXPECT_EQ(tk->getGeometricShapeList(-1), R::noList);
    EXPECT_EQ(res()->list(-1), R::noList);

    // Unknown codes draw nothing and leave the stack as it was, in every view.
    for (int dimension : {0, 1, 2}) {
        if (dimension) setup3(dimension);
        const int depth = tk->matrixStack().depth();
        const mRender::mMatrix4x4<float> top = tk->matrixStack().top();
        QImage img = drawn([] {
            mgral::drawGeometricShape(9, 50, 50, 0, 1, 1);
            mgral::drawWeatherSymbol(211, 50, 50, 0, 0, 1, 1, 0);
            mgral::drawWind(5, 0.0f, 50, 50, 1, 1);
            mgral::drawGeometricShape3(9, 0, 0, 0, 0, 0, 0, 1, 1);
            mgral::drawWeatherSymbol3(169, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 116);
            mgral::drawWind3(112, 0.0f, 0, 0, 0, 0, 0, 0, 1, 1);
        });
        EXPECT_EQ(countColor(img, 255, 255, 255), W * H) << dimension;
        EXPECT_EQ(tk->matrixStack().depth(), depth);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(tk->matrixStack().top().m[i], top.m[i]);
    }
}

TEST_F(SymbolTest, FullMatrixStackDrawsNothingAndKeepsTheTransform) {
    mgral::setupModelView(3, 4, 2, 2);
    mRender::mRenderMatrixStack& stack = tk->matrixStack();
    while (stack.push()) {
    }
    const int depth = stack.depth();
    const mRender::mMatrix4x4<float> top = stack.top();
    const mRender::mMatrix4x4<float> mvp = tk->uniforms().mvpMatrix;
    QImage img = drawn([] {
        mgral::drawWind(12.0f, 0, 30, 40, 0.5f, 1);
        mgral::drawStationAsDot(30, 40, 0, 0, 1, 1);
        mgral::drawWeatherSymbol(169, 30, 40, 0, 0, 1, 1, 58);
        mgral::drawGeometricShape(0, 30, 40, 0, 1, 1);
    });
    EXPECT_EQ(countColor(img, 255, 255, 255), W * H);
    EXPECT_EQ(stack.depth(), depth);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(stack.top().m[i], top.m[i]);
        EXPECT_EQ(tk->uniforms().mvpMatrix.m[i], mvp.m[i]);
    }
    while (stack.pop()) {
    }
}

TEST_F(SymbolTest, WeatherSymbolsSitUprightAtTheirOffsetPlace) {
    // Code 169, entry 58: the rain dot, circles of radius 10 and 5 around
    // pixel (110, 45); at size 2 they are 20 and 10 pixels round and each is
    // a closed ring, its last segment included.
    QImage img = drawn([] { mgral::drawWeatherSymbol(169, 100, 50, 1, -0.5f, 2, 1, 58); });
    gltest_save_png(img, "mgral_weather_rain_dot");
    for (int a = 0; a < 360; a += 3)
        for (float r : {20.0f, 10.0f}) {
            const double t = a * 3.14159265358979 / 180;
            EXPECT_TRUE(inkNear(img, QPointF(110 + r * std::cos(t), 45 + r * std::sin(t)), 1))
                << "ring " << r << " at " << a << " degrees";
        }
    EXPECT_FALSE(inkNear(img, QPointF(110, 45), 2));
    EXPECT_FALSE(inkNear(img, QPointF(110, 45 - 15), 2));
    // The calm symbol is a circle around the station.
    img = drawn([] { mgral::drawWeatherSymbol(101, 80, 60, 0, 0, 0.5f, 1, 0); });
    for (int a = 0; a < 360; a += 10) {
        const double t = a * 3.14159265358979 / 180;
        EXPECT_TRUE(inkNear(img, QPointF(80 + 20 * std::cos(t), 60 + 20 * std::sin(t)), 1)) << a;
    }
    EXPECT_FALSE(inkNear(img, QPointF(80, 60), 8));
    // Upright: MW105's square and MCM1's angle keep their symbol-frame up.
    img = drawn([] { mgral::drawWeatherSymbol(167, 80, 60, 0, 0, 1, 1, 0); });
    EXPECT_TRUE(inkNear(img, QPointF(80 + 25, 60 + 12)));  // the long side is at the bottom
    EXPECT_FALSE(inkNear(img, QPointF(80 + 25, 60 - 12), 1));
}

TEST_F(SymbolTest, ShapesTurnClockwiseOnTheScreen) {
    // The triangle's apex is toward -y of the symbol frame: down on the screen.
    QImage img = drawn([] { mgral::drawGeometricShape(2, 80, 60, 0, 0.5f, 1); });
    EXPECT_TRUE(inkNear(img, QPointF(80, 60 + 20), 0));
    EXPECT_FALSE(inkNear(img, QPointF(80, 60 - 15), 0));
    img = drawn([] { mgral::drawGeometricShape(2, 80, 60, 180, 0.5f, 1); });
    EXPECT_TRUE(inkNear(img, QPointF(80, 60 - 20), 0));
    EXPECT_FALSE(inkNear(img, QPointF(80, 60 + 15), 0));
    // The bar, 40 by 120 at size 0.5, turned a quarter: wide and low.
    img = drawn([] { mgral::drawGeometricShape(3, 80, 60, 90, 0.5f, 1); });
    EXPECT_NEAR(W * H - countColor(img, 255, 255, 255), 20 * 60, 40);
    EXPECT_TRUE(inkNear(img, QPointF(80 + 28, 60), 0));
    EXPECT_FALSE(inkNear(img, QPointF(80, 60 + 14), 0));
}

TEST_F(SymbolTest, SymbolsDrawnWhileRecordingAreNotRecorded) {
    const unsigned id = mgral::newBatchList();
    QImage img = drawn([] { mgral::drawWind(12.0f, 0, 80, 100, 0.5f, 1); });
    mgral::endBatchList();
    EXPECT_LT(countColor(img, 255, 255, 255), W * H);
    EXPECT_EQ(tk->batchListBuilder()->list(id)->itemCount, 0);
}

TEST_F(SymbolTest, AListThatKeepsItsSymbolsReplaysThemInTwoDraws) {
    // A 50 m/s barb (pennants and feathers) and a weather symbol, drawn at once and recorded.
    auto symbols = [] {
        mgral::drawWind(50.0f, 30, 80, 100, 0.5f, 1);
        mgral::drawWeatherSymbol(169, 40, 40, 0, 0, 1, 1, 58);
    };
    const QImage direct = drawn(symbols);
    const unsigned id = mgral::newBatchList();
    mgral::keepSymbolsInBatchList();
    symbols();
    mgral::endBatchList();
    EXPECT_EQ(tk->batchListBuilder()->list(id)->itemCount, 2)
        << "one item of lines, one of triangles";
    const unsigned long before = mgral_opengl3::drawCallCount();
    const QImage replayed = drawn([id] { mgral::executeBatchList(id); });
    EXPECT_EQ(mgral_opengl3::drawCallCount() - before, 2u);
    EXPECT_LT(std::abs(countColor(replayed, 255, 255, 255) - countColor(direct, 255, 255, 255)), 8);
    EXPECT_TRUE(inkNear(replayed, QPointF(80, 100), 1));
    // The next list draws its symbols at once again.
    const unsigned next = mgral::newBatchList();
    mgral::drawWind(12.0f, 0, 80, 100, 0.5f, 1);
    mgral::endBatchList();
    EXPECT_EQ(tk->batchListBuilder()->list(next)->itemCount, 0);
}

TEST_F(SymbolTest, BoxAndGlobeWindsPointNorthWithBarbsToTheEast) {
    const float size = 1.5f;
    const float D = size * 0.006f;  // model units of a symbol unit
    // In the box: the symbol lies in the map plane, +y north, +x east.
    setup3(1);
    QImage img = drawn([&] { mgral::drawWind3(12.6f, 0, 0, 0, 0, 0, 0, 0, size, 1); });
    gltest_save_png(img, "mgral_wind_box");
    expectThreeBarbs(img, [&](float sx, float sy) { return project(D * sx, D * sy, 0); });
    // From the east in the box: the staff lies along +x.
    img = drawn([&] { mgral::drawWind3(12.6f, 90, 0, 0, 0, 0, 0, 0, size, 1); });
    expectThreeBarbs(img, [&](float sx, float sy) { return project(D * sy, -D * sx, 0); });

    // On the globe at 20N 30E the barb lies on the tangent plane.
    setup3(2);
    const double lat = 20 * 3.14159265358979 / 180, lon = 30 * 3.14159265358979 / 180;
    const float p[3] = {float(std::cos(lat) * std::sin(lon)), float(std::sin(lat)),
                        float(std::cos(lat) * std::cos(lon))};
    const float north[3] = {float(-std::sin(lat) * std::sin(lon)), float(std::cos(lat)),
                            float(-std::sin(lat) * std::cos(lon))};
    const float east[3] = {float(std::cos(lon)), 0, float(-std::sin(lon))};
    img = drawn([&] { mgral::drawWind3(12.6f, 0, p[0], p[1], p[2], -20, 30, 0, size, 1); });
    gltest_save_png(img, "mgral_wind_globe");
    expectThreeBarbs(img, [&](float sx, float sy) {
        return project(p[0] + D * (sx * east[0] + sy * north[0]),
                       p[1] + D * (sx * east[1] + sy * north[1]),
                       p[2] + D * (sx * east[2] + sy * north[2]));
    });
}

TEST_F(SymbolTest, BoxShapesAreFilledAndTheFrontFaceIsKept) {
    setup3(1);
    GLint before = 0, after = 0;
    glGetIntegerv(GL_FRONT_FACE, &before);
    QImage img = drawn([] {
        mgral::drawGeometricShape3(1, 0, 0, 0, 0, 0, 0, 2, 1);
        mgral::drawStationAsDot3(0.6f, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1);
    });
    glGetIntegerv(GL_FRONT_FACE, &after);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(inkNear(img, project(0, 0, 0), 0));  // not culled
    EXPECT_TRUE(inkNear(img, project(0.6f, 0, 0), 0));
    // The 3D dot ignores its offsets.
    QImage moved = drawn([] { mgral::drawStationAsDot3(0.6f, 0, 0, 5, 5, 5, 0, 0, 0, 2, 1); });
    QImage still = drawn([] { mgral::drawStationAsDot3(0.6f, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1); });
    EXPECT_TRUE(moved == still);
    // A weather symbol's offset is in steps of 0.03 / scale in the box.
    img = drawn([] { mgral::drawWeatherSymbol3(101, 0, 0, 0, 10, 0, 0, 0, 0, 0, 2, 1, 0); });
    const QPointF centre = project(0.3f, 0, 0);
    const float r = (project(0.3f + 40 * 0.006f, 0, 0) - centre).x();
    EXPECT_TRUE(inkNear(img, centre + QPointF(r, 0), 1));
    EXPECT_TRUE(inkNear(img, centre - QPointF(r, 0), 1));
    EXPECT_FALSE(inkNear(img, centre, 2));
    // A positive angle turns a 3D shape counterclockwise seen from above:
    // the triangle's apex, toward -y unturned, points east at 90 degrees.
    img = drawn([] { mgral::drawGeometricShape3(2, 0, 0, 0, 0, 0, 90, 2, 1); });
    EXPECT_TRUE(inkNear(img, project(0.3f, 0, 0), 0));
    EXPECT_FALSE(inkNear(img, project(-0.3f, 0, 0), 1));
    EXPECT_FALSE(inkNear(img, project(0, -0.3f, 0), 1));
    // Wind codes in 3D draw the same barb as the speed.
    EXPECT_TRUE(drawn([] { mgral::drawWind3(105, 40.0f, 0, 0, 0, 0, 0, 0, 1, 1); }) ==
                drawn([] { mgral::drawWind3(12.0f, 40, 0, 0, 0, 0, 0, 0, 1, 1); }));
    // A zero view scale draws nothing.
    img = drawn([] { mgral::drawWind3(12.0f, 0, 0, 0, 0, 0, 0, 0, 1, 0); });
    EXPECT_EQ(countColor(img, 255, 255, 255), W * H);
}

TEST_F(SymbolTest, GlobeWeatherOffsetsFollowTheScreen) {
    // The globe turned a quarter about its axis: longitude 90E faces the eye.
    // An offset to the right still moves the symbol right on the screen, by
    // 0.015 model units a step.
    mgral::setDimension(2);
    mgral::setupProjectionViewport(W, H);
    const float h = std::sin(0.25f * 3.14159265f), c = std::cos(0.25f * 3.14159265f);
    float q[4] = {0, h, 0, c}, s[3] = {1, 1, 1}, t[3] = {0, 0, 0};
    mgral::setupModelView3(q, s, t);
    const QPointF station = project(1, 0, 0);
    ASSERT_NEAR(station.x(), W / 2, 0.5);
    // In front: a step north looks longer there than at the antipode.
    ASSERT_GT(station.y() - project(1, 0.1f, 0).y(),
              project(-1, 0, 0).y() - project(-1, 0.1f, 0).y());
    const float step = static_cast<float>((project(1, 0, -0.015f) - station).x());  // east: -z
    QImage img =
        drawn([] { mgral::drawWeatherSymbol3(101, 1, 0, 0, 10, 4, 0, 0, 90, 0, 2, 1, 0); });
    int x0 = W, x1 = -1, y0 = H, y1 = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (qRed(img.pixel(x, y)) < 128) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    EXPECT_GT(step, 0.0f);
    EXPECT_NEAR((x0 + x1) * 0.5, station.x() + 10 * step, 1.0);
    EXPECT_NEAR((y0 + y1) * 0.5, station.y() - 4 * step, 1.0);  // dy up
}
