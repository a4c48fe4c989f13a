/*
 * Shows a rectangle as four edge values and writes it back on OK if they form a valid range. The
 * rectangle starts at its north-west corner and its height is negative, so both directions must
 * use the same signs.
 */
#include "dialogs/layers2d/zoomToAreaDialog.h"

#include <cmath>

#include "dialogs/dialogSeams.h"
#include "dialogs/dialogText.h"
#include "ui_zoomToAreaDialog.h"

namespace {

bool valid_range(float west, float east, float south, float north) {
    // Must come first: NaN makes the comparisons below false and would pass them all.
    for (float v : {west, east, south, north})
        if (!std::isfinite(v)) return false;
    if (std::fabs(south) > 90 || std::fabs(north) > 90) return false;
    // From 100 to 100.05 is refused, since 100 > 99.95.
    return !(double(west) > double(east) - 0.1) && !(double(south) > double(north) - 0.1);
}

}  // namespace

zoomToAreaDialog::zoomToAreaDialog(QRectF* zoomArea, QWidget* parent)
    : QDialog(parent), ui(new Ui::zoomToAreaDialog), area(zoomArea) {
    ui->setupUi(this);
    const double tolerance = 1e-4;
    show_number(ui->lineEdit_zoomLonStart, area->x(), tolerance);
    show_number(ui->lineEdit_zoomLonEnd, area->x() + area->width(), tolerance);
    // With y 50 and height -40 the southern edge is 10.
    show_number(ui->lineEdit_zoomLatStart, area->y() + area->height(), tolerance);
    show_number(ui->lineEdit_zoomLatEnd, area->y(), tolerance);
}

zoomToAreaDialog::~zoomToAreaDialog() {}

void zoomToAreaDialog::accept() {
    const float west = float(read_number(ui->lineEdit_zoomLonStart));
    const float east = float(read_number(ui->lineEdit_zoomLonEnd));
    const float south = float(read_number(ui->lineEdit_zoomLatStart));
    const float north = float(read_number(ui->lineEdit_zoomLatEnd));
    if (!valid_range(west, east, south, north)) {
        dialog_seams().message(tr("Invalid input values for geographic range"));
        // Returning before QDialog::accept keeps the dialog open and the rectangle unchanged.
        return;
    }
    area->setRect(west, north, double(east) - double(west), double(south) - double(north));
    QDialog::accept();
}
