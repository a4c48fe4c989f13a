#pragma once
// The drawing tools' view: the drawing tool code that the toolbox selects, and the colour, width
// and style of the next line drawn. The drawing states that turn gestures into chart elements
// are not built yet: the view keeps the code and takes no mouse event.
class mguiRubberbandView {
public:
    // Selects the drawing tool: the flat map roams for 160 (also when the code is unchanged);
    // a new code clears the highlighted element.
    void changeDrawState(int code);
    int drawState() const { return code_; }

    unsigned int lineColor = 0;  // 0xAARRGGBB; lines take red, green and blue
    int lineWidth = 0;           // pixels
    int lineStyle = 0;           // 0 solid, 1 dashed, 2 dotted

private:
    int code_ = 0;
};

extern mguiRubberbandView rubberband;
