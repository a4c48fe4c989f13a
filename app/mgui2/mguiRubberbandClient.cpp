/*
 * Turns each drawing request into a command object built on the layer list and passes it to
 * record, which keeps or drops it. Without a layer list the requests do nothing, and those that
 * return an element return null. Removing the selected element, highlighting and the hit tolerance
 * bypass the commands and act on the layer list directly.
 */
#include "app/mgui2/mguiRubberbandClient.h"

#include "app/mgui2/commandManager.h"
#include "app/mgui2/mDrawCommands.h"
#include "graphics/graphicsLayerManager.h"

mGraphicComponent* mguiRubberbandClient::record(mDrawCommand* command) {
    // Takes ownership of the command: it is either deleted here or handed to the command list.
    // done() is asked straight after construction, so a command must have made its edit in its
    // constructor. commands must be set for an edit to be recorded; without it the result is null.
    if (!command->done() || !commands) {
        delete command;
        return nullptr;
    }
    // Fetched before addCommand, since afterwards the command belongs to the list and should not
    // be touched here.
    mGraphicComponent* element = command->element();
    commands->addCommand(command);
    return element;
}

mGraphicComponent* mguiRubberbandClient::add_weather_symbol(int code, float lon, float lat) {
    return layers ? record(new mDrawAddSymbolCommand(layers, code, lon, lat)) : nullptr;
}

mGraphicComponent* mguiRubberbandClient::add_text_symbol(int code, float lon, float lat,
                                                         const char* text) {
    // The highlighted element, which may be null, goes to the command along with the layer list.
    return layers
               ? record(new mDrawAddTextCommand(layers, layers->highlighted, code, lon, lat, text))
               : nullptr;
}

mGraphicComponent* mguiRubberbandClient::add_text_symbol(int code, float lon, float lat,
                                                         const char* text, unsigned int colour,
                                                         int size) {
    // Colour and size are given only here; the shorter overload leaves them to the command's own
    // defaults.
    return layers ? record(new mDrawAddTextCommand(layers, layers->highlighted, code, lon, lat,
                                                   text, colour, size))
                  : nullptr;
}

mGraphicComponent* mguiRubberbandClient::add_vector(int code, float lon1, float lat1, float lon2,
                                                    float lat2) {
    return layers ? record(new mDrawAddVectorCommand(layers, code, lon1, lat1, lon2, lat2))
                  : nullptr;
}

mGraphicComponent* mguiRubberbandClient::add_vector(int code, float lon1, float lat1, float lon2,
                                                    float lat2, float speed) {
    return layers ? record(new mDrawAddVectorCommand(layers, code, lon1, lat1, lon2, lat2, speed))
                  : nullptr;
}

mGraphicComponent* mguiRubberbandClient::modify_vector(float lon1, float lat1, float lon2,
                                                       float lat2) {
    // No element is named, so the command has to find its target through the layer list. Moving
    // and reshaping a line work the same way.
    return layers ? record(new mDrawModifyVectorCommand(layers, lon1, lat1, lon2, lat2)) : nullptr;
}

mGraphicComponent* mguiRubberbandClient::add_linestrip(int code, int n, const float* lons,
                                                       const float* lats) {
    // lons and lats pair up by index and must each hold n values.
    return layers ? record(new mDrawAddLinestripCommand(layers, code, n, lons, lats)) : nullptr;
}

mGraphicComponent* mguiRubberbandClient::add_linestrip(int code, int n, const float* lons,
                                                       const float* lats, unsigned int colour,
                                                       int size, int style) {
    return layers ? record(new mDrawAddLinestripCommand(layers, code, n, lons, lats, colour, size,
                                                        style))
                  : nullptr;
}

mGraphicComponent* mguiRubberbandClient::move_highlighted(float dlon, float dlat) {
    return layers ? record(new mDrawMoveCommand(layers, dlon, dlat)) : nullptr;
}

mGraphicComponent* mguiRubberbandClient::modify_linestrip(int n, const float* lons,
                                                          const float* lats) {
    return layers ? record(new mDrawModLinestripCommand(layers, n, lons, lats)) : nullptr;
}

void mguiRubberbandClient::remove_highlighted() {
    // With nothing highlighted no command is built. The result of record is dropped, as the caller
    // has no use for a removed element.
    if (layers && layers->highlighted) record(new mDrawRemoveCommand(layers, layers->highlighted));
}

void mguiRubberbandClient::remove_selected() {
    // Does not pass through record, so nothing is added to the command list here, unlike
    // remove_highlighted.
    if (layers) layers->remove_selected_element();
}

mGraphicComponent* mguiRubberbandClient::get_highlighted() const {
    return layers ? layers->highlighted : nullptr;
}

void mguiRubberbandClient::set_highlighted(mGraphicComponent* element) {
    // Null is passed on too; changeDrawState uses it to clear the highlight.
    if (layers) layers->set_highlight(element);
}

void mguiRubberbandClient::update_highlighted(float lon, float lat) {
    if (layers) layers->update_highlight(lon, lat);
}

void mguiRubberbandClient::set_hit_tolerance(double degrees) {
    // The value stays in the layer list until the next call. The view renews it before each
    // update_highlighted on motion, because a pixel's size in degrees changes with the zoom.
    if (layers) layers->hit_tolerance = degrees;
}
