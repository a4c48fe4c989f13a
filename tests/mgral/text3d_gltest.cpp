// Texts in the box and on the globe: the ink lies where the text transform
// puts FreeType's glyph boxes, facing texts keep their size, and the caller's
// winding comes back.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "backend_fixture.h"
#include "text_support.h"

namespace {

glm::mat4 toGlm(const mRender::mMatrix4x4<float>& m) { return glm::transpose(glm::make_mat4(m.m)); }

class SceneTextTest : public BackendTest {
  protected:
    void setScene(int dimension, float angleX) {
        mgral::setDimension(dimension);
        mgral::setupProjectionViewport(W, H);
        const float h = angleX * 3.14159265f / 360.0f;
        float q[4] = {std::sin(h), 0, 0, std::cos(h)}, s[3] = {1, 1, 1}, t[3] = {0, 0, 0};
        mgral::setupModelView3(q, s, t);
        mgral::foregroundColor3f(0, 0, 0);
        clear(1, 1, 1);
    }

    // Pixels at least half covered, from the centres of FreeType's texels of
    // at least half coverage put through projection, view, model and the
    // text matrix given (glyph units, y up).
    PixelBox projected(const std::wstring& text, int points, const glm::mat4& textMatrix) {
        const glm::mat4 full = toGlm(tk->camera().projection) * toGlm(tk->camera().view) *
                               toGlm(tk->matrixStack().top()) * textMatrix;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const auto& p : freetypeInkCentres(text, points, 128)) {
            glm::vec4 c = full * glm::vec4(p.first, -p.second, 0, 1);
            const float px = (c.x / c.w + 1) * 0.5f * W, py = (1 - c.y / c.w) * 0.5f * H;
            x0 = std::min(x0, px);
            x1 = std::max(x1, px);
            y0 = std::min(y0, py);
            y1 = std::max(y1, py);
        }
        return {int(std::lround(x0 - 0.5f)), int(std::lround(y0 - 0.5f)),
                int(std::lround(x1 + 0.5f)), int(std::lround(y1 + 0.5f))};
    }

    PixelBox ink() { return inkBox(frame(), 255, 255, 255, 127); }  // half covered
    glm::mat4 rotation() const { return toGlm(tk->globeRotation()); }
};

void expectNear(const PixelBox& got, const PixelBox& want, int tol, const std::string& what) {
    EXPECT_NEAR(got.x0, want.x0, tol) << what;
    EXPECT_NEAR(got.y0, want.y0, tol) << what;
    EXPECT_NEAR(got.x1, want.x1, tol) << what;
    EXPECT_NEAR(got.y1, want.y1, tol) << what;
}

const std::wstring kBeijing = L"\u5317\u4eac";

}  // namespace

TEST_F(SceneTextTest, LyingTextInTheBoxFollowsTheTilt) {
    struct Case {
        std::wstring text;
        float tiltX, scale;
    } cases[] = {{L"Hg", 0, 20}, {kBeijing, 0, 20}, {L"Hg", 60, 8}, {kBeijing, -40, 10}};
    for (const Case& c : cases) {
        setScene(1, c.tiltX);
        // The lying text grows with the tilt: (2|t| + 1) * 0.004 * scale / viewScale.
        const glm::mat4 r = rotation();
        const double h = std::hypot(r[0][0], r[0][1]);
        const double t = h < 1e-6 ? std::atan2(-r[2][1], r[1][1]) : std::atan2(r[1][2], r[2][2]);
        const float g = float((2 * std::fabs(t) + 1) * 0.004 * c.scale / 2);
        if (c.tiltX == 60) {
            EXPECT_NEAR(std::fabs(t), 60 * 3.14159265 / 180, 1e-4);
        }
        mgral::drawString3(c.text.c_str(), -0.8f, -0.1f, 0.2f, 1, 0, 0, 0, 0, 0, c.scale, 2);
        // dx = 1 at viewScale 2: the anchor moves by 0.015 along x.
        glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(-0.8f + 0.015f, -0.1f, 0.2f));
        m = glm::scale(m, glm::vec3(g));
        const std::string what =
            QString::fromStdWString(c.text).toStdString() + " tilt " + std::to_string(c.tiltX);
        const PixelBox want = projected(c.text, 16, m);
        ASSERT_GT(want.width(), 10) << what;
        expectNear(ink(), want, 1, what);
        gltest_save_png(frame(), "text_box_" + std::to_string(int(c.tiltX)));
    }
}

TEST_F(SceneTextTest, GlobeLabelsLieOnTheTangentPlane) {
    // Label at longitude 30, latitude 20, lifted to 1.01 radii; the offset is
    // turned by the scene rotation and scaled by 0.015 / viewScale.
    setScene(2, 25);
    const float lon = 30, lat = 20, rad = 3.14159265f / 180;
    const float X = 1.01f * std::cos(lat * rad) * std::sin(lon * rad),
                Y = 1.01f * std::sin(lat * rad),
                Z = 1.01f * std::cos(lat * rad) * std::cos(lon * rad);
    for (const std::wstring& text : {std::wstring(L"Hg"), kBeijing}) {
        clear(1, 1, 1);
        mgral::drawString3(text.c_str(), X, Y, Z, 0, 2, 0, -lat, lon, 0, 10, 1);
        const glm::vec3 d = glm::mat3(rotation()) * glm::vec3(0, 2, 0) * 0.015f;
        glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(X, Y, Z) + d);
        m = glm::scale(m, glm::vec3(0.004f * 10));
        m = glm::rotate(m, glm::radians(lon), glm::vec3(0, 1, 0));
        m = glm::rotate(m, glm::radians(-lat), glm::vec3(1, 0, 0));
        const PixelBox want = projected(text, 16, m);
        ASSERT_GT(want.width(), 10);
        expectNear(ink(), want, 1, QString::fromStdWString(text).toStdString());
        gltest_save_png(frame(), "text_globe_" + std::to_string(text[0]));
    }
}

TEST_F(SceneTextTest, FacingTextKeepsItsSizeAtEveryRotation) {
    PixelBox first{0, 0, 0, 0};
    for (int dimension : {1, 2})
        for (float angle : {0.0f, 50.0f, 130.0f, -75.0f}) {
            setScene(dimension, angle);
            // A point of the model whose place on screen moves with the rotation.
            mgral::drawString3ti(kBeijing.c_str(), 0.2f, 0.3f, 0.1f, 0, 0, 0, 0, 0, 15, 100, 1);
            glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(0.2f, 0.3f, 0.1f));
            m = m * glm::transpose(rotation());
            m = glm::scale(m, glm::vec3(0.0003f * 100));
            m = glm::rotate(m, glm::radians(15.0f), glm::vec3(0, 0, 1));
            const PixelBox got = ink();
            const std::string what =
                std::to_string(dimension) + " rotated " + std::to_string(angle);
            expectNear(got, projected(kBeijing, 16, m), 1, what);
            if (first.empty()) first = got;
            // Same distance from the eye only in the unrotated box: compare sizes loosely.
            EXPECT_NEAR(got.width(), first.width(), first.width() / 4) << what;
        }
}

TEST_F(SceneTextTest, WindingComesBackAndFlatTextIsNotTurned) {
    setScene(1, 20);
    for (GLenum face : {GL_CW, GL_CCW}) {
        glFrontFace(face);
        mgral::drawString3("Hg", 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 1);
        mgral::drawString3ti(L"Hg", 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 1);
        GLint now = 0;
        glGetIntegerv(GL_FRONT_FACE, &now);
        EXPECT_EQ(now, static_cast<GLint>(face));
    }
    EXPECT_EQ(tk->matrixStack().depth(), 0);
    // The form with a value array draws nothing.
    clear(1, 1, 1);
    float values[4] = {1, 2, 3, 4};
    mgral::drawString3("Hg", 0, 0, 0, 0, 0, 0, 0, 0, 0, values, 5, 1);
    EXPECT_EQ(inkCount(frame(), 255, 255, 255), 0);
}
