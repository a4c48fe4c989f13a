#pragma once
// "Zoom to Area": the geographic range the canvas is to show, typed in degrees. The caller's
// rectangle (x west, width east - west, y north, height south - north) changes only when OK
// is pressed on a valid range.
#include <QDialog>
#include <QRectF>
#include <memory>

namespace Ui {
class zoomToAreaDialog;
}

class zoomToAreaDialog : public QDialog {
    Q_OBJECT
  public:
    // area must not be null and must outlive exec.
    zoomToAreaDialog(QRectF* area, QWidget* parent);
    ~zoomToAreaDialog() override;

  public slots:
    // Refuses, with one message and the dialog left open, a range narrower than 0.1 degree,
    // given east to west or north to south, a value that is not a finite number, or a
    // latitude beyond 90 degrees.
    void accept() override;

  private:
    std::unique_ptr<Ui::zoomToAreaDialog> ui;
    QRectF* area;
};
