#pragma once
// "Nephogram Options": the palette family and palette with which an image layer colours its
// data, and for a multichannel satellite layer the channel shown (a palette per channel).
// Nothing reaches the layer before Apply or OK; an unchanged palette rebuilds no image.
#include <QDialog>
#include <memory>
#include <vector>

#include "layers/images/tagGraphicNephogramParam.h"

class ColorRampNephogram;
class QRadioButton;
class mGraphicLayerNephogram;
class mGraphicLayerMultichannelNephogram;
namespace Ui {
class nephogramOptionDialog;
}

class nephogramOptionDialog : public QDialog {
    Q_OBJECT
  public:
    nephogramOptionDialog(mGraphicLayerNephogram* layer, QWidget* parent);
    nephogramOptionDialog(mGraphicLayerMultichannelNephogram* layer, QWidget* parent);
    ~nephogramOptionDialog() override;

    // Refills the palette list from the checked family.
    void setPaletteList();
    void applyChanges();

    // Longest channel name shown, in bytes; longer names are cut.
    static const int kChannelNameSize = 256;

  public slots:
    void accept() override;  // applyChanges, then close

  private slots:
    void apply();  // applyChanges, then the canvas repaints
    void on_comboBox_shownChannel_currentIndexChanged(int index);
    void on_radioButton_palInfrored_clicked();
    void on_radioButton_palRadar_clicked();
    void on_radioButton_palVisibility_clicked();
    void on_radioButton_palWaterVapor_clicked();
    void on_radioButton_palBD2E_clicked();
    void on_listWidget_paletteList_itemSelectionChanged();

  private:
    void build_form();
    void check_family(int family);
    QRadioButton* family_button(int family) const;
    tagGraphicNephogramParam edited() const;
    void edit(const tagGraphicNephogramParam& choice);

    std::unique_ptr<Ui::nephogramOptionDialog> ui;
    ColorRampNephogram* delegate = nullptr;
    mGraphicLayerNephogram* single = nullptr;
    mGraphicLayerMultichannelNephogram* multi = nullptr;
    bool multichannel = false;
    // The edited choice, as the palette delegate reads it.
    int theme = 0;
    int index = 0;
    std::vector<tagGraphicNephogramParam> channelPalettes;
    int shownChannel = 0;
    int selectedChannel = 0;
};
