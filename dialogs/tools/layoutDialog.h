#pragma once
// "Layout Settings": the title, canvas and legend rectangles of the main canvas's page, its
// titles, axis texts, legend unit and style, and the two switches that show a layer's name
// and the map's grid values instead; a preview shows the rectangles. The dialog works on a
// copy; OK writes back what the form edits (the window rectangle, the view mode and the layer
// references stay as the caller has them) and repaints.
#include <QDialog>
#include <QString>
#include <memory>

#include "graphics/layoutManager.h"

class QLineEdit;
class layoutPreviewWidget;
namespace Ui {
class layoutDialog;
}

class layoutDialog : public QDialog {
    Q_OBJECT
  public:
    layoutDialog(layoutManager* layout, QWidget* parent);
    ~layoutDialog() override;

    // true: the form from the working copy; false: the form into it.
    void dataExchange(bool toForm);
    const layoutManager& workingCopy() const { return working; }
    layoutPreviewWidget* preview() const { return previewWidget; }

  public slots:
    void accept() override;

  private slots:
    void previewLayout(int value);
    void on_tabWidget_layoutSetup_currentChanged(int index);
    void on_checkBox_useLayerTitle_stateChanged(int state);
    void on_checkBox_useGridLineValues_stateChanged(int state);

  private:
    QLineEdit* textEdit(int i) const;  // the five texts in the order of the layout
    bool textEdited(int i) const;      // changed since the dialog opened
    layoutManager* layout;             // the caller's, written by accept only
    layoutManager working;
    layoutPreviewWidget* previewWidget = nullptr;
    std::unique_ptr<Ui::layoutDialog> ui;
    QString shownTexts[5];  // as the edits showed them at opening
};
