#ifndef MAP_VECTOR_MKMLREADER_H
#define MAP_VECTOR_MKMLREADER_H

#include <kml/dom.h>

#include "map/core/micaps_map.h"

// Collects every coordinate list of a KML document as one map line while it is parsed,
// and the name of its schema element as the map's name. Inner boundary rings are
// marked as holes of the ring before them.
class CoordinatesObserver : public kmldom::ParserObserver {
  public:
    explicit CoordinatesObserver(micaps_map* map) : map(map) {}
    ~CoordinatesObserver() override = default;
    bool EndElement(const kmldom::ElementPtr& parent, const kmldom::ElementPtr& child) override;
    long dropped = 0;  // points no map can place, left out

  private:
    micaps_map* map;
    kmldom::ElementPtr last_coordinates;  // of the last line appended
};

// A KML document or a KMZ archive holding one: its coordinate lists as map lines,
// thinned to about one point per 0.01 degree. 0, or 1 with a message.
int read_googlekml(const char* path, micaps_map& map);

// Copies the source's raw lines into the result, keeping of each line the points where
// the path walked since the last kept point reaches the tolerance (degrees); with
// keepShort, lines no longer than three tolerances keep every point. Always 0.
int traverse_simplify(const micaps_map& source, micaps_map& result, float tolerance,
                      bool keepShort);

#endif
