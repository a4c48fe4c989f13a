#pragma once
// A compact HSV colour editor of one colour control point of a transfer function: six
// number edits (hue, saturation, value, red, green, blue) over a swatch, a hue/saturation
// field and a value strip. Hue is held in degrees 0..360, saturation and value 0..255; every
// pick is written into the bound point (hue / 360, s / 255, v / 255) and the companion widget
// is repainted.
#include <QFrame>
#include <QPixmap>
#include <QWidget>

class QLineEdit;
struct mColorControlPoint;

// Flags of colorChanged: the parts to refresh (the swatch always is).
enum {
    kPickerHsvEdits = 1,
    kPickerRgbEdits = 2,
    kPickerField = 4,
    kPickerStrip = 8,
};

// The swatch: the current colour over the whole frame.
class ColorShowWidget : public QFrame {
    Q_OBJECT
  public:
    explicit ColorShowWidget(QWidget* parent);
    int hue = 0, saturation = 0, value = 0;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// All hues (left to right) and saturations (bottom to top) at one brightness, with a
// cross-hair marker. Its parent must be the colour picker.
class colorMixerWidget : public QWidget {
    Q_OBJECT
  public:
    explicit colorMixerWidget(QWidget* parent);
    void setColor(int hue, int saturation, int value);  // moves the marker, no repaint
    int markerX() const { return mx; }
    int markerY() const { return my; }
    int pictureBuilds() const { return builds; }

    static const int kWidth = 140, kHeight = 120;

  signals:
    void colorChanged(int hue, int saturation, int value, int flags);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QPixmap picture;
    int builds = 0;
    int hue = 160, saturation = 0, value = 0;
    bool dragging = false;
    int lastX = 0, lastY = 0;
    int mx = 61, my = 119;
};

// A ramp of the current hue and saturation from full brightness (top) to dark, with a
// triangular marker on its right. Its parent must be the colour picker.
class LuminancePickerWidget : public QWidget {
    Q_OBJECT
  public:
    explicit LuminancePickerWidget(QWidget* parent);
    void setColor(int hue, int saturation, int value);  // drops the cached picture
    int markerX() const { return mx; }
    int markerY() const { return my; }
    int pictureRows() const { return picture.height(); }
    int pictureBuilds() const { return builds; }

  signals:
    void colorChanged(int hue, int saturation, int value, int flags);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int span() const;  // pixels of the value range, at least 1
    QPixmap picture;
    int builds = 0;
    int hue = 160, saturation = 0, value = 0;
    bool dragging = false;
    int lastX = 0, lastY = 0;
    int mx = 0, my = 0;
    static const int kMarker = 5, kMargin = 3;
};

class colorPickerWidget : public QWidget {
    Q_OBJECT
  public:
    explicit colorPickerWidget(QWidget* parent);

    // Binds a point (null: none) and shows its colour, rounded and written back.
    void setColorControlPoint(mColorControlPoint* point);
    // Points at the same point elsewhere (its list moved), without touching its colour.
    void rebindColorControlPoint(mColorControlPoint* point) { bound = point; }
    mColorControlPoint* colorControlPoint() const { return bound; }

    int currentHue() const { return hue; }
    int currentSaturation() const { return saturation; }
    int currentValue() const { return value; }
    QLineEdit* hueEdit() const { return edits[0]; }
    QLineEdit* saturationEdit() const { return edits[1]; }
    QLineEdit* valueEdit() const { return edits[2]; }
    QLineEdit* redEdit() const { return edits[3]; }
    QLineEdit* greenEdit() const { return edits[4]; }
    QLineEdit* blueEdit() const { return edits[5]; }
    colorMixerWidget* field() const { return mixer; }
    LuminancePickerWidget* strip() const { return luminance; }
    ColorShowWidget* swatch() const { return swatchWidget; }

    QWidget* companionWidget = nullptr;  // repainted after every write into the point

  signals:
    void colorChanged(int hue, int saturation, int value, int flags);

  public slots:
    void onColorChanged(int hue, int saturation, int value, int flags);

  private slots:
    void on_lineEdit_hue_textEdited(const QString& text);
    void on_lineEdit_saturation_textEdited(const QString& text);
    void on_lineEdit_value_textEdited(const QString& text);
    void on_lineEdit_red_textEdited(const QString& text);
    void on_lineEdit_green_textEdited(const QString& text);
    void on_lineEdit_blue_textEdited(const QString& text);

  private:
    void typedHsv(int which, const QString& text);
    void typedRgb(int which, const QString& text);

    QLineEdit* edits[6];
    ColorShowWidget* swatchWidget;
    colorMixerWidget* mixer;
    LuminancePickerWidget* luminance;
    mColorControlPoint* bound = nullptr;
    int hue = 0, saturation = 0, value = 0;
};
