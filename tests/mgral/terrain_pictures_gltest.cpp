// The Tibetan Plateau and the Himalaya from Debian's elevation and Earth
// image, draped on the globe and in the box: pictures to look at, with
// checks that the image lies the right way up and the relief is raised.
#include <GL/glew.h>

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "mgral/backend_fixture.h"
#include "mgral/opengl3/TerrainRendererGL.h"
#include "mgral/terrain_support.h"
#include "util/mGlobe.h"

namespace {

constexpr int PW = 640, PH = 480;

// glm indexes the column first, so g[j][i] is row i, column j. Swapping the indices keeps the
// matrix the same and changes just its storage order; a plain copy would hand over the transpose.
mRender::mMatrix4x4<float> rowMajor(const glm::mat4& g) {
    mRender::mMatrix4x4<float> m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m(i, j) = g[j][i];
    return m;
}

// Takes the same radius and conversion as globeTile, so a point lies on the drawn surface if
// metres already contains the exaggeration.
glm::vec3 onGlobe(float lon, float lat, float metres) {
    glm::vec3 p;
    geographic2cardisian(6371110.0f + metres, lon, lat, &p.x, &p.y, &p.z);
    return p;
}

class TerrainPictureTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A fatal assertion in the base SetUp leaves that function alone, not this one, so it has
        // to be asked for before gl is used.
        if (HasFatalFailure()) return;
        if (!elevation.ok())
            GTEST_SKIP() << "no marble-qt-data under " << MarbleElevation::directory();
        world = earthImage();
        if (world.isNull()) GTEST_SKIP() << "no xplanet-images";
        ASSERT_TRUE(gl->bindFramebuffer(PW, PH));
        mgral::setDimension(2);
        mgral::setupProjectionViewport(PW, PH);
        clear(0.05f, 0.05f, 0.1f);
        // Terrain tiles of 8 degrees over 72-104 E, 16-40 N; images of 20 by
        // 14-16 degrees whose edges cross the tiles.
        for (float lat = 16; lat < 40; lat += 8)
            for (float lon = 72; lon < 104; lon += 8)
                terrainSectors.emplace_back(lat, lat + 8, lon, lon + 8);
        for (float lat : {14.0f, 30.0f})
            for (float lon : {70.0f, 90.0f}) {
                // The southern images span 14 to 30 N and the northern ones 30 to 44 N, so they
                // meet without a gap. With longitudes 70 to 110 the four of them cover the twelve
                // tiles completely.
                imageSectors.emplace_back(lat, lat == 14 ? 30.0f : 44.0f, lon, lon + 20);
                QImage part = imageOverSector(world, imageSectors.back());
                int w = part.width(), h = part.height();
                textures.push_back(mgral::generateTexture(part.bits(), &w, &h));
            }
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when no texture has been made yet.
        if (!textures.empty()) mgral::deleteTextures(int(textures.size()), textures.data());
        BackendTest::TearDown();
    }
    // The second argument is a pure factor on the metres for the globe, but degrees per metre for
    // the plane. The ids are appended in the order of terrainSectors, because the renderer is
    // given both lists side by side.
    void makeTiles(bool globe, float exaggeration) {
        for (const mGeoSector& s : terrainSectors) {
            const HeightField h = [this](float lon, float lat) { return elevation(lon, lat); };
            ids.push_back(mgral::createTerrainTile(
                globe ? globeTile(s, h, exaggeration) : planeTile(s, h, exaggeration), 256, 256));
            ASSERT_NE(ids.back(), 0u);
        }
    }
    // Writes the matrices straight into the uniforms and keeps their product for pixelOf, so the
    // pixels looked up belong to the view that is drawn.
    void setView(const glm::mat4& modelView, const glm::mat4& projection) {
        glUniformBuffer& u = tk->uniforms();
        u.mvMatrix = rowMajor(modelView);
        u.projectionMatrix = rowMajor(projection);
        u.mvpMatrix = rowMajor(projection * modelView);
        mvp = projection * modelView;
    }
    QPoint pixelOf(const glm::vec3& p) const {
        const glm::vec4 c = mvp * glm::vec4(p, 1.0f);
        // Clip y points up while image rows run down, hence the minus sign. The centre of the view
        // gives (320, 240), and its top edge gives row 0.
        return QPoint(int((c.x / c.w * 0.5f + 0.5f) * PW), int((0.5f - c.y / c.w * 0.5f) * PH));
    }
    // Mean colour over a 5 x 5 block.
    static QColor meanAround(const QImage& img, QPoint p) {
        EXPECT_TRUE(QRect(2, 2, PW - 4, PH - 4).contains(p)) << p.x() << " " << p.y();
        // EXPECT_TRUE does not leave the function, so the range is tested again before pixels are
        // read. The margin of 2 keeps the whole block inside: the largest x is 637, and 637 + 2 =
        // 639 is the last column.
        if (!QRect(2, 2, PW - 4, PH - 4).contains(p)) return QColor();
        int r = 0, g = 0, b = 0, n = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QRgb c = img.pixel(p.x() + dx, p.y() + dy);
                r += qRed(c);
                g += qGreen(c);
                b += qBlue(c);
                ++n;
            }
        return QColor(r / n, g / n, b / n);
    }
    // Sea in the Bay of Bengal is blue, the Taklamakan sand is not; the
    // frame is mostly covered.
    void checkPicture(const QImage& img, const glm::vec3& bay, const glm::vec3& desert) {
        const QColor sea = meanAround(img, pixelOf(bay)), sand = meanAround(img, pixelOf(desert));
        EXPECT_GT(sea.blue(), sea.red() + 15) << sea.name().toStdString();
        EXPECT_GT(sand.red(), sand.blue() + 15) << sand.name().toStdString();
        // The clear colour 0.05, 0.05, 0.1 is about 13, 13, 26 in bytes; the tolerance of 3 takes
        // up the rounding.
        const int background = gltest_count_near(img, qRgb(13, 13, 26), 3);
        EXPECT_LT(background, PW * PH / 2);
    }

    MarbleElevation elevation;
    QImage world;
    std::vector<mGeoSector> terrainSectors, imageSectors;
    std::vector<unsigned> ids, textures;
    // The product from the last setView; pixelOf means nothing before that call.
    glm::mat4 mvp{1.0f};
};

TEST_F(TerrainPictureTest, PlateauOnTheGlobe) {
    // Lifts 8000 m to 320 km, about 0.05 of the radius, enough to show at this distance.
    const float exaggeration = 40;
    makeTiles(true, exaggeration);
    // The eye hangs 0.4 radii above 10 N and looks north to 30 N, so the relief is seen from the
    // side.
    setView(
        glm::lookAt(onGlobe(88, 10, 0.40f * 6371110.0f), onGlobe(88, 30, 0), glm::vec3(0, 1, 0)),
        glm::perspective(glm::radians(35.0f), float(PW) / PH, 0.05f, 10.0f));
    mgral::renderTextureOverTerrain(terrainSectors, ids, imageSectors, textures);
    const QImage img = gltest_read_pixels(0, 0, PW, PH);
    gltest_save_png(img, tk->terrainRenderer()->tessellating() ? "terrain_tibet_globe_tess"
                                                               : "terrain_tibet_globe_strips");
    // The desert point is raised by 1200 m times the exaggeration because the ground drawn there
    // is raised by the same factor.
    checkPicture(img, onGlobe(89, 20, 0), onGlobe(83, 39, 1200 * exaggeration));
    // Everest stands above the plain south of it on screen.
    EXPECT_LT(pixelOf(onGlobe(86.925f, 27.988f, 8000 * exaggeration)).y(),
              pixelOf(onGlobe(86.925f, 27.988f, 0)).y());
}

TEST_F(TerrainPictureTest, HimalayaInTheBox) {
    const float scale = 3.0f / 8000;  // 8 km stand 3 degrees high
    makeTiles(false, scale);
    // SetUp chose the globe; these flat tiles need the box.
    mgral::setDimension(1);
    clear(0.05f, 0.05f, 0.1f);
    // Height is z in the plane tiles, so z is up here. The eye stands south of them at latitude 4
    // and looks north.
    setView(glm::lookAt(glm::vec3(88, 4, 24), glm::vec3(88, 29, 0), glm::vec3(0, 0, 1)),
            glm::perspective(glm::radians(45.0f), float(PW) / PH, 1.0f, 200.0f));
    mgral::renderTextureOverTerrain(terrainSectors, ids, imageSectors, textures);
    const QImage img = gltest_read_pixels(0, 0, PW, PH);
    gltest_save_png(img, tk->terrainRenderer()->tessellating() ? "terrain_himalaya_box_tess"
                                                               : "terrain_himalaya_box_strips");
    // 1200 m stand 1200 * 3 / 8000 = 0.45 degrees high.
    checkPicture(img, glm::vec3(89, 20, 0), glm::vec3(83, 39, 1200 * scale));
}

}  // namespace
