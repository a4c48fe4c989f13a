#ifndef GRAPHICS_COORDINATECONVERTER_H
#define GRAPHICS_COORDINATECONVERTER_H

// Maps a traced point of a contour to image coordinates of the current
// projection or of a diagram. Kinds: 1 geographic, 2 diagram, 3 preprojected.
class CoordinateConverter {
  public:
    explicit CoordinateConverter(int k) : kind(k) {}
    // False when the point has no place (outside the projection's domain); the
    // outputs are then not to be used.
    virtual bool convert(float x, float y, float* out_x, float* out_y) = 0;
    virtual int projection_handle() const { return -1; }  // the target handle, when one
    virtual int source_handle() const { return -1; }      // preprojected: the grid's own
    int kind;

  protected:
    ~CoordinateConverter() = default;  // members of their layers, never deleted by base
};

#endif
