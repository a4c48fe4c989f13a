#pragma once
// Colour buttons: push buttons without text whose face shows a colour. The face is a copy
// of the dialog's palette whose Button role is the colour, opaque whatever its alpha byte
// holds, drawn with the "Windows" style so that every platform style paints the brush.
//
//   colorButtonStyle style_;              // a member of the dialog, declared before the form
//   style_.show(ui->pushButton_x, param.color, palette());
//   unsigned int picked;
//   if (style_.pick(ui->pushButton_x, palette(), picked)) param.color = picked;
#include <QPalette>
#include <QPointer>
#include <vector>

class QPushButton;
class QStyle;

class colorButtonStyle {
  public:
    colorButtonStyle();
    // Hands the buttons back to the application style, then deletes the style.
    ~colorButtonStyle();
    colorButtonStyle(const colorButtonStyle&) = delete;
    colorButtonStyle& operator=(const colorButtonStyle&) = delete;

    // Shows the packed colour (0xAARRGGBB, alpha ignored) on the button.
    void show(QPushButton* button, unsigned int color, const QPalette& base);
    // Opens the colour picker (dialog_seams().pick_color) from the button's colour. On a
    // choice the button shows it and packed = red << 16 | green << 8 | blue (alpha 0);
    // false, and nothing changed, when the user cancels.
    bool pick(QPushButton* button, const QPalette& base, unsigned int& packed);

    QStyle* style() const { return style_; }

  private:
    QStyle* style_;
    std::vector<QPointer<QPushButton>> buttons_;
};

// The button's face colour in the current colour group.
QColor button_color(const QPushButton* button);
