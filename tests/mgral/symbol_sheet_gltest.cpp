// A contact sheet of every prebuilt symbol with its code, for a person to
// compare with the station-model tables; the check is that each one draws.
#include <QPainter>
#include <string>
#include <vector>

#include "backend_fixture.h"
#include "mgral/mgral_resource.h"

namespace {

// kind selects the drawing call and the meaning of code: a speed in m/s for 0, a symbol code for 1
// and 2, a shape number for 3. Only kind 2 reads index.
struct Cell {
    std::string label;
    int kind;  // 0 wind by speed, 1 wind code, 2 weather code, 3 shape, 4 station dot
    int code;
    int index;
};

// The order here is the order on the sheet, so an entry added in the middle moves all later cells.
std::vector<Cell> sheetCells() {
    std::vector<Cell> cells;
    for (int v = 0; v < 80; v += 2) cells.push_back({std::to_string(v) + " m/s", 0, v, 0});
    for (int c = 102; c <= 111; ++c) cells.push_back({"wind " + std::to_string(c), 1, c, 0});
    cells.push_back({"wind 139", 1, 139, 0});
    cells.push_back({"calm 101", 2, 101, 0});
    // Labels run two ahead of the table index: "ww 60" is entry 58.
    for (int k = 0; k < 105; ++k) cells.push_back({"ww " + std::to_string(k + 2), 2, 169, k});
    for (int n = 0; n <= 10; ++n) cells.push_back({"N " + std::to_string(n), 2, 165, n});
    const char* family[3] = {"CL ", "CM ", "CH "};
    for (int f = 0; f < 3; ++f)
        for (int k = 0; k < 9; ++k)
            cells.push_back({family[f] + std::to_string(k + 1), 2, 166 + f, k});
    for (int c = 112; c <= 140; ++c) cells.push_back({"code " + std::to_string(c), 2, c, 0});
    for (int s = 0; s <= 8; ++s) cells.push_back({"shape " + std::to_string(s), 3, s, 0});
    cells.push_back({"dot", 4, 0, 0});
    return cells;
}

struct Sizes {
    int cell;
    float wind, weather, shape, dot;
};

// Draws the cells in rows of 16, the codes written under them.
QImage drawSheet(GLTestContext* gl, const std::vector<Cell>& cells, const Sizes& s) {
    const int columns = 16, cell = s.cell;
    // Rounds up so that a partly filled last row gets its space: 234 cells need 15 rows.
    const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
    const int w = cell * columns, h = cell * rows;
    // A null image tells the caller that no framebuffer of this size could be bound.
    if (!gl->bindFramebuffer(w, h)) return QImage();
    mgral::setupProjectionViewport(w, h);
    mgral::setupModelView(0, 0, 1, 1);
    mgral::backgroundColor(1, 1, 1, 1);
    mgral::updateBackgroundColor();
    mgral::setLineWidth(1);
    mgral::foregroundColor3f(0, 0, 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        // The centre sits a little above the middle to leave room for the label. With cells of
        // 110, cell 17 is centred at (165, 156.2).
        const float x = cell * (i % columns + 0.5f), y = cell * (i / columns + 0.42f);
        // A barb is placed by its foot and its basic staff is 100 units long, so moving the foot
        // down by 50 units centres it; at scale 0.34 that is 17 pixels.
        const float windFoot = y + 50 * s.wind;
        switch (c.kind) {
            case 0:
                // The cast picks the overload that takes a speed. Without it the integer would be
                // read as a wind code, as in the next case.
                mgral::drawWind(static_cast<float>(c.code), 0.0f, x, windFoot, s.wind, 1);
                break;
            case 1: mgral::drawWind(c.code, 0.0f, x, windFoot, s.wind, 1); break;
            case 2: mgral::drawWeatherSymbol(c.code, x, y, 0, 0, s.weather, 1, c.index); break;
            case 3: mgral::drawGeometricShape(c.code, x, y, 0, s.shape, 1); break;
            default: mgral::drawStationAsDot(x, y, 0, 0, s.dot, 1);
        }
    }
    QImage img = gltest_read_pixels(0, 0, w, h);
    QImage labelled = img.copy();
    QPainter p(&labelled);
    p.setPen(QColor(200, 0, 0));
    QFont font = p.font();
    font.setPixelSize(cell >= 60 ? 10 : 8);
    p.setFont(font);
    for (size_t i = 0; i < cells.size(); ++i)
        p.drawText(
            QRect(cell * static_cast<int>(i % columns),
                  cell * static_cast<int>(i / columns) + cell - (cell >= 60 ? 13 : 10), cell, 12),
            Qt::AlignCenter, QString::fromStdString(cells[i].label));
    // The painter still refers to the image, so it has to finish before the image is returned.
    p.end();
    return labelled;
}

}  // namespace

TEST_F(BackendTest, ContactSheetOfEverySymbol) {
    const std::vector<Cell> cells = sheetCells();
    const Sizes large = {110, 0.34f, 0.75f, 0.34f, 1.0f};
    QImage img = drawSheet(gl, cells, large);
    ASSERT_FALSE(img.isNull());
    // Every cell holds ink above its label.
    for (size_t i = 0; i < cells.size(); ++i) {
        const int x0 = large.cell * static_cast<int>(i % 16),
                  y0 = large.cell * static_cast<int>(i / 16);
        int ink = 0;
        // The label must stay out of the count, because its red has a grey value of 68 and would
        // pass as ink. Labels start at row 97 of a 110-pixel cell, and the scan ends at row 95.
        for (int y = y0; y < y0 + large.cell - 14; ++y)
            for (int x = x0; x < x0 + large.cell; ++x) ink += qGray(img.pixel(x, y)) < 100;
        EXPECT_GT(ink, 10) << cells[i].label;
    }
    EXPECT_FALSE(gltest_save_png(img, "mgral_symbol_sheet").empty());
    // The sizes the charts use, with the toolkit's line smoothing.
    glEnable(GL_LINE_SMOOTH);
    // Cells below 60 pixels get the smaller font and label offset. This sheet is only saved for
    // viewing; its ink is not counted.
    img = drawSheet(gl, cells, {44, 0.2f, 0.15f, 0.2f, 0.2f});
    EXPECT_FALSE(gltest_save_png(img, "mgral_symbol_sheet_chart_size").empty());
}
