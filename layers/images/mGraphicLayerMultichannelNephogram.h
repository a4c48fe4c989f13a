#ifndef LAYERS_IMAGES_MGRAPHICLAYERMULTICHANNELNEPHOGRAM_H
#define LAYERS_IMAGES_MGRAPHICLAYERMULTICHANNELNEPHOGRAM_H

#include <cstddef>
#include <vector>

#include "graphics/mGraphicImage2D.h"
#include "graphics/mGraphicLayer.h"
#include "layers/images/tagGraphicMultichannelNephogramParam.h"

// A satellite file of several channels: one palette choice and one picture
// per channel, one channel shown at a time. A channel's picture is built
// when the channel is first shown, and again after a projection, view or
// palette change.
class mGraphicLayerMultichannelNephogram : public mGraphicLayer {
  public:
    explicit mGraphicLayerMultichannelNephogram(const char* name);
    ~mGraphicLayerMultichannelNephogram() override;

    void Draw() override;          // the shown channel; builds its picture first when it has none
    void OnProjChange() override;  // GenBatchList
    void OnDimensionChanged() override;  // GenBatchList
    void GenBatchList() override;        // every picture dropped, the shown one built again

    // Fills the palette list with each channel's default and the picture list.
    virtual void create_tex_images() = 0;
    // A new picture of the channel, or null.
    virtual mGraphicImage2D* create_one_tex_image(int channel) = 0;
    // Writes the channel's name ("%1d" of the number here) into the buffer of size bytes,
    // cut to fit; null for a null or empty buffer.
    virtual char* getChannelName(char* buffer, size_t size, int channel) const;

    // Rebuilds the picture of a channel that has an entry; others stay as they are.
    void OnPaletteChanged(int channel);
    // Takes the palette list and shown channel of the layer it replaces.
    void update_graph_param(const mGraphicLayerMultichannelNephogram* other);
    void carry_settings_from(mGraphicLayer* old, int layer_type) override;
    void write_session_blocks(std::ostream& out, int layer_type) const override;  // 102 to 104

    // Replaces the palette list and the shown channel by saved ones; lists
    // longer than the channels are cut, shorter ones keep the defaults of the rest.
    void set_param(const tagGraphicMultichannelNephogramParam& saved);

    // Shows the first channel whose picture can be built; false when none can.
    bool show_first_drawable_channel();

    int channel_count() const { return static_cast<int>(pictures.size()); }
    const mGraphicImage2D* picture(int channel) const;

    tagGraphicMultichannelNephogramParam param;

  protected:
    // Appends channel i's default palette choice and an empty picture entry.
    void add_channel(const tagGraphicNephogramParam& palette);
    // Selects the channel's palette; false when it has none or it is out of range.
    bool select_channel_palette(int channel) const;
    void delete_pictures();

    std::vector<mGraphicImage2D*> pictures;  // owned, one per channel; entries may be null
};

#endif
