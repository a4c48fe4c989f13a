#pragma once
// The page-layout preview: a white page of the window's proportions with the title, canvas
// and legend rectangles outlined, the current tab's rectangle filled grey.
#include <QWidget>

class layoutManager;

class layoutPreviewWidget : public QWidget {
    Q_OBJECT
  public:
    layoutPreviewWidget(layoutManager* layout, QWidget* parent);

    int currentTab = 0;  // 0 title, 1 canvas, 2 legend

    // The page inside a widget of the given size (empty when the window has no size).
    static QRect pageRect(const layoutManager& layout, int width, int height);
    // A layout rectangle (x, y, width, height) in pixels of that page.
    static QRect mapped(const layoutManager& layout, const QRect& page, int x, int y, int w, int h);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    layoutManager* layout;  // not owned
};
