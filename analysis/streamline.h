#pragma once
// Streamlines of a wind on a regular longitude-latitude grid: the tracer walks the grid with
// fixed steps, keeping an occupancy (flag) grid so that lines do not crowd, and reports every
// line, point and arrow to a builder, which collects them into a tagSTREAMLINE_LAYER.
#include <cstdint>
#include <vector>

struct tagSTREAMLINE_POINT {
    double x, y;   // world position (longitude, latitude)
    double value;  // wind speed at the step's origin; the missing value at a seed
};

struct tagSTREAMLINE {
    int64_t count = 0;
    std::vector<tagSTREAMLINE_POINT> points;  // downstream order
};

struct tagSTREAMLINE_ARROW {
    double x1, y1, x2, y2;  // the head is at (x2, y2)
};

struct tagSTREAMLINE_LAYER {
    int64_t line_count = 0;
    std::vector<tagSTREAMLINE> lines;
    int64_t arrow_count = 0;
    std::vector<tagSTREAMLINE_ARROW> arrows;
};

class streamlineBuilder {
  public:
    virtual void newLine() = 0;
    virtual void addLine() = 0;
    virtual void reverseLine() = 0;
    virtual void addPoint(double x, double y, double value) = 0;
    virtual void addArrow(double x1, double y1, double x2, double y2) = 0;
    virtual tagSTREAMLINE_LAYER* getStreamline() = 0;
    virtual ~streamlineBuilder() = default;
    // Points of the line being built.
    virtual int64_t currentCount() const = 0;
};

class strmStreamlineBuilder : public streamlineBuilder {
  public:
    explicit strmStreamlineBuilder(tagSTREAMLINE_LAYER* layer);  // empties the record
    void newLine() override;
    void addLine() override;
    void reverseLine() override;
    void addPoint(double x, double y, double value) override;
    void addArrow(double x1, double y1, double x2, double y2) override;
    tagSTREAMLINE_LAYER* getStreamline() override { return layer_; }
    ~strmStreamlineBuilder() override;
    int64_t currentCount() const override { return current_ ? current_->count : 0; }

  private:
    tagSTREAMLINE_LAYER* layer_;
    bool owns_layer_ = false;
    tagSTREAMLINE* current_ = nullptr;
};

class streamline_analysis_base {
  public:
    virtual ~streamline_analysis_base() = default;
    virtual bool create_streamline(double* u, double* v, int nx, int ny, double x0, double y0,
                                   double dx, double dy, double missing, int density) = 0;
};

class streamline_analysis_gx : public streamline_analysis_base {
  public:
    explicit streamline_analysis_gx(streamlineBuilder* builder) : builder_(builder) {}
    ~streamline_analysis_gx() override = default;
    // Traces the whole field; false when the flag grid cannot be allocated.
    bool create_streamline(double* u, double* v, int nx, int ny, double x0, double y0, double dx,
                           double dy, double missing, int density) override;

  private:
    struct Walk;
    void trace(double gx, double gy, std::vector<int>& flags, int columns, int rows, double m,
               double step);
    void walk(double gx, double gy, int direction, std::vector<int>& flags, int columns, int rows,
              double m, double step);

    double* u_ = nullptr;
    double* v_ = nullptr;
    int nx_ = 0, ny_ = 0;
    double x0_ = 0, y0_ = 0, dx_ = 0, dy_ = 0, missing_ = 9999;
    streamlineBuilder* builder_;
};
