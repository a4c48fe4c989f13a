#ifndef SOUNDING_MGRAPHICLAYERTLOGP_H
#define SOUNDING_MGRAPHICLAYERTLOGP_H

#include <iosfwd>
#include <string>

#include "data/tag_micaps_data5.h"
#include "graphics/mGraphicLayer.h"

class mGraphicTlogp;

// The stations of a set of soundings on the map, each a dot and its number;
// owns the skew-T/log-p diagram the soundings window shows.
class mGraphicLayerTlogp : public mGraphicLayer {
  public:
    mGraphicLayerTlogp(const char* name, const tag_micaps_data5& record);
    ~mGraphicLayerTlogp() override;
    mGraphicLayerTlogp(const mGraphicLayerTlogp&) = delete;
    mGraphicLayerTlogp& operator=(const mGraphicLayerTlogp&) = delete;

    void Draw() override;
    std::string name() const override;  // the record's description
    void carry_settings_from(mGraphicLayer* old, int layer_type) override;
    void write_session_blocks(std::ostream& out, int layer_type) const override;

    // The other layer's diagram settings, without its current station.
    void update_graph_param(const mGraphicLayerTlogp* other);

    mGraphicTlogp* diagram;
};

// The diagram's settings block; nothing without a diagram.
std::ostream& operator<<(std::ostream& out, const mGraphicLayerTlogp& layer);
std::istream& operator>>(std::istream& in, mGraphicLayerTlogp& layer);

#endif
