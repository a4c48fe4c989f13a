#pragma once
// The palette of drawing tools for synoptic charts: 60 tool buttons (codes 101 to 160 in grid
// order) and the selected tool's name, colour, size and style. A click selects the tool code in
// the rubber-band view (through dialog_shell().change_draw_state) and, for the line tools, hands
// it the line's colour, width and style. A modeless window: closing it only hides it.
#include <QDialog>

#include "dialogs/colorButton.h"

namespace Ui {
class SynopticscaleToolBox;
}
class QPushButton;

// One tool's settings; only those of the colour and line tools are ever edited.
struct tagDrawingTool {
    char name[32];
    unsigned int color;  // 0xAARRGGBB
    int size;            // line width in pixels
    int style;           // 0 solid, 1 dashed, 2 dotted
};

// What a tool button does besides selecting its code.
enum class toolKind { plain, colour, line, fullLine, symbolButton };

// One row of the tool table.
struct tagToolButton {
    int code;
    const char* object_name;
    const char* icon;
    const char* tip;  // UTF-8
    const char* name;
    toolKind kind;
    unsigned int color;
};

// The 60 tools in code order.
extern const tagToolButton kSynopticTools[60];

class SynopticscaleToolbox : public QDialog {
    Q_OBJECT
  public:
    explicit SynopticscaleToolbox(QWidget* parent = nullptr);
    ~SynopticscaleToolbox() override;

    void setupPropertyControls(const char* name, bool showColor, unsigned color, bool showSize,
                               int size, bool showStyle, int style);
    const tagDrawingTool& tool(int code) const { return tools_[code - 101]; }
    const tagDrawingTool* currentTool() const { return current_; }
    QPushButton* toolButton(int code) const;

  private slots:
    void on_pushButton_symbolColor_clicked();
    void on_horizontalSlider_symbolSize_valueChanged(int value);
    void on_comboBox_symbolStyle_currentIndexChanged(int index);

  private:
    void tool_clicked(int code);
    void hand_line_attributes() const;  // the current record to the rubber-band view

    colorButtonStyle style_;  // before the form: the buttons go back to the application style first
    Ui::SynopticscaleToolBox* ui;
    tagDrawingTool tools_[60];
    tagDrawingTool* current_ = nullptr;
    QPushButton* buttons_[60] = {};
};
