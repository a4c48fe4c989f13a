// The options pane of the soundings window, a stack of two pages following the display tab:
// page 0 edits the diagram's colours, axis ranges and element styles, page 1 chooses the
// profile curves of the physics canvas through the diagram's show flag. Every change goes into
// the diagram at once and repaints the canvas it concerns.
#ifndef TALVIX_SOUNDING_TLOGPOPTIONSWIDGET_H
#define TALVIX_SOUNDING_TLOGPOPTIONSWIDGET_H

#include <QColor>
#include <QStackedWidget>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStyle;
class QTreeWidget;
class QTreeWidgetItem;
class SoundingsDisplayWidget;
class mGraphicTlogp;

// The colour chooser the pane's colour buttons open: the standard dialog without parent or
// title, starting from the given colour; an invalid colour when cancelled. Tests replace it.
std::function<QColor(const QColor& initial)>& tlogp_color_chooser();

class TlogpOptionsWidget : public QStackedWidget {
    Q_OBJECT
  public:
    TlogpOptionsWidget(mGraphicTlogp* diagram, SoundingsDisplayWidget* display, QWidget* parent);
    ~TlogpOptionsWidget() override;

    // Hands a diagram (or none) over and reloads every control from it.
    void setTlogpGraphics(mGraphicTlogp* diagram);
    mGraphicTlogp* diagram() const { return diagram_; }
    // Display tab 0 shows page 0, tab 1 page 1 (read back from the show flag); other tabs keep
    // the page shown.
    void setCurrentPage(int tab);
    int currentPage() const { return currentIndex(); }

    // Copies the diagram's values into the page-0 controls without writing anything back.
    void updateUi(bool = true);
    // Ticks the profile boxes from the diagram's show flag without writing anything back.
    void updateProfileSelection();
    // The show bits of the profile boxes ticked now.
    int profileChoice() const;

    QTreeWidget* elementTree() const { return tree_; }
    QStackedWidget* propertyStack() const { return properties_; }
    QPushButton* specialHeightColorButton() const { return specialHeightColor_; }
    QStyle* colorButtonStyle() const { return style_; }

  private slots:
    void onTreeWidgetCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void onTreeWidgetItemClicked(QTreeWidgetItem* item, int column);
    void on_pushButton_coordBkgColor_clicked();
    void on_pushButton_coordForeColor_clicked();
    void on_lineEdit_coordXMin_edited_textEdited(const QString& text);
    void on_lineEdit_coordXMax_edited_textEdited(const QString& text);
    void on_lineEdit_coordYMin_edited_textEdited(const QString& text);
    void on_lineEdit_coordYMax_edited_textEdited(const QString& text);
    void onAxisEditFinished();
    void on_checkBox_coordSkewAbscissa_toggled(bool on);
    void on_checkBox_coordFoldOrdinate_toggled(bool on);
    void on_checkBox_coordShowGrid_toggled(bool on);
    void on_pushButton_dryadiabatLineColor_clicked();
    void on_comboBox_dryadiabatLineWidth_currentIndexChanged(int index);
    void on_comboBox_dryadiabatLineStyle_currentIndexChanged(int index);
    void on_pushButton_wetadiabatLineColor_clicked();
    void on_comboBox_wetadiabatLineWidth_currentIndexChanged(int index);
    void on_comboBox_wetadiabatLineStyle_currentIndexChanged(int index);
    void on_pushButton_isoSpechumidLineColor_clicked();
    void on_comboBox_isoSpechumidLineWidth_currentIndexChanged(int index);
    void on_comboBox_isoSpechumidLineStyle_currentIndexChanged(int index);
    void on_pushButton_statusLineColor_clicked();
    void on_comboBox_statusLineWidth_currentIndexChanged(int index);
    void on_comboBox_statusLineStyle_currentIndexChanged(int index);
    void on_pushButton_stratumLineColor_clicked();
    void on_comboBox_stratumLineWidth_currentIndexChanged(int index);
    void on_comboBox_stratumLineStyle_currentIndexChanged(int index);
    void on_pushButton_windColor_clicked();
    void on_pushButton_specialHeightColor_clicked();

    // Page 1.
    void onGroupBoxWaterVaporToggled(bool on);
    void onCheckBoxQToggled(bool on);
    void onCheckBoxQsToggled(bool on);
    void onCheckBoxEToggled(bool on);
    void onCheckBoxEsToggled(bool on);
    void onGroupBoxThetaToggled(bool on);
    void onCheckBoxThetaToggled(bool on);
    void onCheckBoxThetaSeToggled(bool on);
    void onCheckBoxThetaSesToggled(bool on);
    void onGroupBoxEnergyToggled(bool on);
    void onCheckBoxTdToggled(bool on);
    void onCheckBoxTsigmaToggled(bool on);
    void onCheckBoxTsigmasToggled(bool on);
    void onCheckBoxRHToggled(bool on);
    void onCheckBoxFToggled(bool on);
    void onCheckBoxTwToggled(bool on);

  private:
    // One profile family: a group box with its members, or a single box (no group).
    struct ProfileFamily {
        QGroupBox* group = nullptr;
        std::vector<QCheckBox*> boxes;
        std::vector<int> bits;
        int allBits() const;
    };

    void setupUi();
    void setupDiagramPage();
    void setupProfilePage();
    void retranslateUi(QWidget* page);
    void fitTextsToTheirBoxes();
    void setupConnections();
    void setupProfileConnections();

    void on_pushButtonColor_clicked(QPushButton* button, unsigned int* target);
    void showButtonColor(QPushButton* button, unsigned int packed);
    void updateComboBox_lineWidth(QComboBox* combo, int width);
    void updateComboBox_lineStyle(QComboBox* combo, int style);
    void setElementWidth(int element, int index);
    void setElementStyle(int element, int index);
    void pickElementColor(QPushButton* button, int element);
    void applyAxisText(QLineEdit* edit, const QString& text, bool (mGraphicTlogp::*setter)(float));
    void markAxisEdit(QLineEdit* edit, const QString& why);
    void loadAxisEdits();
    void loadTreeChecks();
    void repaintDisplay();
    void repaintDiagramCanvas();
    void repaintPhysicsCanvas();

    void turnFamilyOn(int family);
    void turnFamilyOff(int family, int& flag);
    void onMemberToggled(int family, int member, bool on);
    void onSingleToggled(int family, bool on);
    void applyShowFlag(int flag);

    mGraphicTlogp* diagram_;
    SoundingsDisplayWidget* display_;
    QStyle* style_;
    bool loading_ = false;  // controls being filled from the diagram: handlers write nothing

    QTreeWidget* tree_ = nullptr;
    QStackedWidget* properties_ = nullptr;
    QPushButton* specialHeightColor_ = nullptr;
    std::vector<QTreeWidgetItem*> items_;
    std::vector<QPushButton*> colorButtons_;
    std::vector<ProfileFamily> families_;  // water vapour, theta, energy, RH, F, Tw
};

#endif
