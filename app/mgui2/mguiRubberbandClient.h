#pragma once
// What the drawing states ask of the program: every edit goes through an undoable command on
// the layer list and is added to the command list. The operations return the element the
// command made or changed (valid until the next edit), or null when nothing changed.
#include "app/mgui2/mguiHostClient.h"

class commandManager;
class mDrawCommand;
class mGraphicComponent;

struct mguiRubberbandClient : mguiHostClient {
    commandManager* commands = nullptr;  // not owned

    mGraphicComponent* add_weather_symbol(int code, float lon, float lat);
    mGraphicComponent* add_text_symbol(int code, float lon, float lat, const char* text);
    mGraphicComponent* add_text_symbol(int code, float lon, float lat, const char* text,
                                       unsigned int colour, int size);
    mGraphicComponent* add_vector(int code, float lon1, float lat1, float lon2, float lat2);
    mGraphicComponent* add_vector(int code, float lon1, float lat1, float lon2, float lat2,
                                  float speed);
    mGraphicComponent* modify_vector(float lon1, float lat1, float lon2, float lat2);
    mGraphicComponent* add_linestrip(int code, int n, const float* lons, const float* lats);
    mGraphicComponent* add_linestrip(int code, int n, const float* lons, const float* lats,
                                     unsigned int colour, int size, int style);
    mGraphicComponent* move_highlighted(float dlon, float dlat);
    mGraphicComponent* modify_linestrip(int n, const float* lons, const float* lats);
    void remove_highlighted();
    void remove_selected();
    mGraphicComponent* get_highlighted() const;
    void set_highlighted(mGraphicComponent* element);
    void update_highlighted(float lon, float lat);
    // The distance in degrees within which the pointer hits an element (and a reshape stroke
    // starts on its line).
    void set_hit_tolerance(double degrees);

  private:
    // Adds a command that changed something to the list; drops one that did not.
    mGraphicComponent* record(mDrawCommand* command);
};
