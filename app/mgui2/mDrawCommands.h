#pragma once
// The undoable edits of the drawing tools. Each command makes its edit when constructed and
// keeps the id of the chart it edited: undo and redo act on that chart whatever the drawing
// layer is then, and do nothing once the chart has left the layer list. Commands hold no
// pointer into a chart, only clones (owned) and ids.
#include <cstdint>
#include <functional>
#include <memory>

#include "app/mgui2/mCommand.h"
#include "graphics/mGraphicComponent.h"

class graphicsLayerManager;

class mDrawCommand : public mCommand {
  public:
    explicit mDrawCommand(graphicsLayerManager* layers) : mCommand(true), layers_(layers) {}

    // Whether the constructor changed a chart; a command that did not is not recorded.
    bool done() const { return chart_id_ != 0; }
    std::uint64_t chart_id() const { return chart_id_; }
    // The element made or changed by the constructor; valid until the next edit.
    mGraphicComponent* element() const { return made_; }

  protected:
    void remember_chart();  // the drawing layer after the edit
    // Runs `edit` with the command's chart as the drawing layer; false when it is gone.
    bool on_chart(const std::function<void()>& edit) const;
    void put_back(const mGraphicComponent* clone, std::uint64_t parent_id = 0) const;
    void take_away(std::uint64_t id) const;
    void replace(std::uint64_t id, const mGraphicComponent* clone) const;

    graphicsLayerManager* layers_;  // not owned
    std::uint64_t chart_id_ = 0;
    mGraphicComponent* made_ = nullptr;  // not owned; only read right after construction
};

// Adds a weather symbol, a text, a vector or a line; Execute puts a copy back, UnExecute
// removes the element of the clone's id.
class mDrawAddCommand : public mDrawCommand {
  public:
    void Execute() override;
    void UnExecute() override;

  protected:
    explicit mDrawAddCommand(graphicsLayerManager* layers) : mDrawCommand(layers) {}
    void record(mGraphicComponent* added);

    std::unique_ptr<mGraphicComponent> clone_;
    std::uint64_t id_ = 0;
    std::uint64_t parent_id_ = 0;  // the isoline a label went into, else 0
};

class mDrawAddSymbolCommand : public mDrawAddCommand {
  public:
    mDrawAddSymbolCommand(graphicsLayerManager* layers, int code, float lon, float lat);
};

class mDrawAddTextCommand : public mDrawAddCommand {
  public:
    mDrawAddTextCommand(graphicsLayerManager* layers, mGraphicComponent* parent, int code,
                        float lon, float lat, const char* text);
    mDrawAddTextCommand(graphicsLayerManager* layers, mGraphicComponent* parent, int code,
                        float lon, float lat, const char* text, unsigned int colour, int size);

  private:
    void keep_parent(mGraphicComponent* parent, int code);
};

class mDrawAddVectorCommand : public mDrawAddCommand {
  public:
    mDrawAddVectorCommand(graphicsLayerManager* layers, int code, float lon1, float lat1,
                          float lon2, float lat2);
    mDrawAddVectorCommand(graphicsLayerManager* layers, int code, float lon1, float lat1,
                          float lon2, float lat2, float speed);
};

class mDrawAddLinestripCommand : public mDrawAddCommand {
  public:
    mDrawAddLinestripCommand(graphicsLayerManager* layers, int code, int n, const float* lons,
                             const float* lats);
    mDrawAddLinestripCommand(graphicsLayerManager* layers, int code, int n, const float* lons,
                             const float* lats, unsigned int colour, int size, int style);
};

// Reshape, vector edit and move of the highlighted element: clones before and after.
class mDrawChangeCommand : public mDrawCommand {
  public:
    void Execute() override;
    void UnExecute() override;

  protected:
    explicit mDrawChangeCommand(graphicsLayerManager* layers) : mDrawCommand(layers) {}
    // Clones the highlighted element, runs `change`, and clones it again when it changed.
    void record(const std::function<bool()>& change);

    std::unique_ptr<mGraphicComponent> before_, after_;
};

class mDrawModLinestripCommand : public mDrawChangeCommand {
  public:
    mDrawModLinestripCommand(graphicsLayerManager* layers, int n, const float* lons,
                             const float* lats);
};

class mDrawModifyVectorCommand : public mDrawChangeCommand {
  public:
    mDrawModifyVectorCommand(graphicsLayerManager* layers, float lon1, float lat1, float lon2,
                             float lat2);
};

class mDrawMoveCommand : public mDrawChangeCommand {
  public:
    mDrawMoveCommand(graphicsLayerManager* layers, float dlon, float dlat);
};

// Removes the highlighted element; UnExecute puts a copy back.
class mDrawRemoveCommand : public mDrawCommand {
  public:
    mDrawRemoveCommand(graphicsLayerManager* layers, mGraphicComponent* element);
    void Execute() override;
    void UnExecute() override;

  private:
    std::unique_ptr<mGraphicComponent> clone_;
};
