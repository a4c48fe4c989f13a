#pragma once
// Re-creating the layers of a session file: each record's blocks are read in the order they
// were written, then its data file is read again with its format's reader.
#include <iosfwd>
#include <string>
#include <vector>

#include "graphics/graphicsLayerManager.h"

class mGraphicLayer;

// The layer of one record of type code `type` named `name`, with the page layout of `list`
// (the main one when the list has none). Null when the data file cannot be read again or
// the code has no layer to restore; the blocks are read all the same. A block that cannot be
// read fails the stream.
mGraphicLayer* make_session_layer(std::istream& in, int type, const std::string& name,
                                  graphicsLayerManager& list);

// Reads a whole session into the list: the number of layers made, -1 when the stream holds
// no layer list. Each record that gave no layer is named in `left_out`, when given, with why.
int read_session_layers(std::istream& in, graphicsLayerManager& list,
                        std::vector<stored_entry_left_out>* left_out = nullptr);

// Which file a chart of the session is read from: its autosave when that exists and is
// newer than the chart's own file (or the chart was never saved), else the chart's file.
// Empty when neither can be read. `from_autosave` tells which.
std::string chart_session_source(const std::string& name, const std::string& autosave,
                                 bool* from_autosave);
// Whether a session's autosave path names a chart autosave file of ours (in the autosave
// directory, "m14_..." ".tmp"): only such a file is adopted or removed.
bool is_chart_autosave_path(const std::string& path);
