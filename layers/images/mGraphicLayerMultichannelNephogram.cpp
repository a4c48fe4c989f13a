/*
 * Keeps a palette list and a picture list, indexed alike by channel, and draws the one channel
 * named by param.shown. Pictures are made by the derived class through create_one_tex_image and
 * cached; a null entry means not built yet or not buildable. Changes of projection or dimension
 * throw the cached pictures away, and taking settings from another layer rebuilds the shown
 * channel when its palette differs.
 */
#include "layers/images/mGraphicLayerMultichannelNephogram.h"
#include "graphics/layerTypes.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

mGraphicLayerMultichannelNephogram::mGraphicLayerMultichannelNephogram(const char* name)
    : mGraphicLayer(name) {
    // No channel is shown until one is chosen; Draw returns at once for -1.
    param.shown = -1;
}

mGraphicLayerMultichannelNephogram::~mGraphicLayerMultichannelNephogram() { delete_pictures(); }

void mGraphicLayerMultichannelNephogram::Draw() {
    const int s = param.shown;
    // Both lists are checked: a saved palette list may be longer than the channels.
    if (s < 0 || s >= static_cast<int>(param.palettes.size()) || s >= channel_count()) return;
    // A failed build leaves null, so it is tried again at each Draw.
    if (!pictures[s]) pictures[s] = create_one_tex_image(s);
    if (pictures[s]) pictures[s]->Draw();
}

void mGraphicLayerMultichannelNephogram::OnProjChange() { GenBatchList(); }
void mGraphicLayerMultichannelNephogram::OnDimensionChanged() { GenBatchList(); }

void mGraphicLayerMultichannelNephogram::GenBatchList() {
    // Hidden channels are built when they are first shown again.
    for (mGraphicImage2D*& p : pictures) {
        delete p;
        p = nullptr;
    }
    const int s = param.shown;
    if (s >= 0 && s < channel_count()) pictures[s] = create_one_tex_image(s);
}

char* mGraphicLayerMultichannelNephogram::getChannelName(char* buffer, size_t size,
                                                         int channel) const {
    if (!buffer || size == 0) return nullptr;
    std::snprintf(buffer, size, "%1d", channel);
    return buffer;
}

void mGraphicLayerMultichannelNephogram::OnPaletteChanged(int channel) {
    if (channel < 0 || channel >= channel_count()) return;
    delete pictures[channel];
    pictures[channel] = create_one_tex_image(channel);
}

void mGraphicLayerMultichannelNephogram::update_graph_param(
    const mGraphicLayerMultichannelNephogram* other) {
    if (!other || other == this) return;
    const int s = other->param.shown;
    const bool both_have = s >= 0 && s < static_cast<int>(param.palettes.size()) &&
                           s < static_cast<int>(other->param.palettes.size());
    // Compared before set_param, which would make both sides equal. An index outside either list
    // counts as different, and OnPaletteChanged then checks it against the channels.
    const bool same = both_have && param.palettes[s] == other->param.palettes[s];
    set_param(other->param);
    if (!same) OnPaletteChanged(s);
}

void mGraphicLayerMultichannelNephogram::carry_settings_from(mGraphicLayer* old, int) {
    // A layer of another type casts to null, which update_graph_param ignores.
    update_graph_param(dynamic_cast<const mGraphicLayerMultichannelNephogram*>(old));
}

void mGraphicLayerMultichannelNephogram::write_session_blocks(std::ostream& out,
                                                              int layer_type) const {
    if (layer_type_writes(layer_type, BLOCK_CHANNELS)) out << param;
}

void mGraphicLayerMultichannelNephogram::set_param(
    const tagGraphicMultichannelNephogramParam& saved) {
    // Only the common part is copied, so the list keeps its length: 8 saved entries for 5 channels
    // fill 5, and 3 saved ones leave the last two as they were. The shown channel is taken
    // unchecked; Draw and GenBatchList test its range.
    const size_t n = std::min(saved.palettes.size(), param.palettes.size());
    for (size_t i = 0; i < n; ++i) param.palettes[i] = saved.palettes[i];
    param.shown = saved.shown;
}

bool mGraphicLayerMultichannelNephogram::show_first_drawable_channel() {
    // If no channel can be built, param.shown keeps its value.
    for (int i = 0; i < channel_count(); ++i) {
        if (!pictures[i]) pictures[i] = create_one_tex_image(i);
        if (pictures[i]) {
            param.shown = i;
            return true;
        }
    }
    return false;
}

const mGraphicImage2D* mGraphicLayerMultichannelNephogram::picture(int channel) const {
    if (channel < 0 || channel >= channel_count()) return nullptr;
    return pictures[channel];
}

void mGraphicLayerMultichannelNephogram::add_channel(const tagGraphicNephogramParam& palette) {
    // Both lists grow together, or a channel's palette and picture would no longer share an index.
    param.palettes.push_back(palette);
    pictures.push_back(nullptr);
}

bool mGraphicLayerMultichannelNephogram::select_channel_palette(int channel) const {
    if (channel < 0 || channel >= static_cast<int>(param.palettes.size())) return false;
    const tagGraphicNephogramParam& p = param.palettes[channel];
    return mcolor_select_palette(p.family, static_cast<int>(p.index)) == 0;
}

void mGraphicLayerMultichannelNephogram::delete_pictures() {
    for (mGraphicImage2D* p : pictures) delete p;
    pictures.clear();
}
