// The options pane of the soundings window: one page for each display tab (diagram elements,
// profile selection, strata). The pages' controls are not built yet; the pane already follows
// the current tab and the diagram handed over.
#ifndef TALVIX_SOUNDING_TLOGPOPTIONSWIDGET_H
#define TALVIX_SOUNDING_TLOGPOPTIONSWIDGET_H

#include <QWidget>

class QStackedWidget;
class SoundingsDisplayWidget;
class mGraphicTlogp;

class TlogpOptionsWidget : public QWidget {
    Q_OBJECT
  public:
    TlogpOptionsWidget(mGraphicTlogp* diagram, SoundingsDisplayWidget* display, QWidget* parent);
    void setTlogpGraphics(mGraphicTlogp* diagram) { diagram_ = diagram; }
    mGraphicTlogp* diagram() const { return diagram_; }
    void setCurrentPage(int index);
    int currentPage() const;

  private:
    mGraphicTlogp* diagram_;
    SoundingsDisplayWidget* display_;
    QStackedWidget* pages_ = nullptr;
};

#endif
