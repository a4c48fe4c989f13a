#pragma once
// Forms laid out by fixed geometry were drawn for another system's fonts: a text may not fit
// its box at the fonts installed here.
class QWidget;

// Widens every label, check box, radio button and push button of the form whose text needs
// more room than its box, moving the widgets right of it on its row by as much and growing
// the boxes that hold them, the form itself last. Forms with layouts size themselves and are
// left as they are.
void fit_form_to_texts(QWidget* form);
