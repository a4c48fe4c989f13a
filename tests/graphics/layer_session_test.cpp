/*
 * Checks the text form of a layer list as it is written to and read back from a session. The
 * writer puts out a count and then, for each layer, a header line, a name line and the layer's own
 * block. The reader handles the count, headers and names itself and calls a maker function for
 * each block, which returns the new layer or null to skip it. Both directions run on string
 * streams, so no files are needed.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "graphics/graphicsLayerManager.h"
#include "support/mgral_recording.h"
#include "test_layers.h"

namespace {

// Re-creates test layers from their block "Block <type> <marker>"; names
// starting with "gone" stand for data files that cannot be read again.
mGraphicLayer* make_test_layer(std::istream& in, int type, const std::string& name,
                               std::vector<std::string>* seen) {
    // The reader has already consumed the header and name lines, so the stream stands at the
    // block.
    std::string word;
    int storedType = 0;
    unsigned marker = 0;
    in >> word >> storedType >> marker;
    if (seen) seen->push_back(name);
    EXPECT_EQ(word, "Block");
    EXPECT_EQ(storedType, type);
    // Null is returned only after the whole block has been read; otherwise the reader would meet
    // the rest of it where it expects the next header.
    if (name.compare(0, 4, "gone") == 0) return nullptr;
    return new TestLayer(name.c_str(), marker);
}

// No view is set up here, since these tests check list state and text and not drawing.
class LayerSession : public ::testing::Test {
  protected:
    void SetUp() override { rec = mgral_recording::install(); }
    void TearDown() override {
        mgral::uninit();
        EXPECT_EQ(TestLayer::alive, 0);
    }
    mgral_recording* rec = nullptr;
};

TEST_F(LayerSession, WritesCountHeadersNamesAndBlocks) {
    graphicsLayerManager list;
    list.add_graphic_layer(4, new TestLayer("/data/grid 500.000", 1));
    // A layer without a name is written with its id on the name line, so that line is not left
    // empty.
    list.add_graphic_layer(14, false, new TestLayer("", 2));
    list.add_graphic_layer(3, new TestLayer("gone", 3));
    list.remove_layer(2, true);  // an empty slot is not written
    std::ostringstream out;
    out << list;
    // The id is assigned at run time, so the expected text has to be built from it.
    std::string id = std::to_string(list.graphics_layers[1].layer->id);
    // A header holds the position, the type, the editable flag and the visible flag. Entry 1 is
    // editable but hidden and gives 14 1 0. The count is 2, because it leaves out the emptied
    // slot.
    EXPECT_EQ(out.str(),
              "GraphicsLayerCount 2\n"
              "No.0 4 0 1\n/data/grid 500.000\nBlock 4 1\n"
              "No.1 14 1 0\n" +
                  id + "\nBlock 14 2\n");
}

TEST_F(LayerSession, RestoreAfterASkippedLayerUsesTheNewPositions) {
    // The first layer's file is gone; the stored positions then name other entries.
    std::istringstream in(
        "GraphicsLayerCount 4\r\n"
        "No.0 4 0 1\r\ngone/file.000\r\nBlock 4 1\r\n"
        "No.1 4 0 1\r\n/data/with blank/a.000\r\nBlock 4 2\r\n"
        "No.2 14 1 0\r\nchart.txt\r\nBlock 14 3\r\n"
        "No.3 11 0 1\r\nwind.000\r\nBlock 11 4\r\n");
    graphicsLayerManager list;
    std::vector<std::string> names;
    int added =
        read_graphics_layers(in, list, [&](std::istream& s, int type, const std::string& name) {
            return make_test_layer(s, type, name, &names);
        });
    // The count returned covers layers actually added; the maker was still called for all four
    // entries.
    EXPECT_EQ(added, 3);
    // The input has CRLF line ends, and the names must arrive without the carriage return but with
    // their blanks intact.
    EXPECT_EQ(names, (std::vector<std::string>{"gone/file.000", "/data/with blank/a.000",
                                               "chart.txt", "wind.000"}));
    ASSERT_EQ(list.layer_count(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* l = static_cast<TestLayer*>(list.graphics_layers[i].layer);
        // Markers 2, 3 and 4 now sit at positions 0, 1 and 2, one lower than the positions stored
        // in the text.
        EXPECT_EQ(l->marker, static_cast<unsigned>(i + 2));
    }
    // Grids and winds recompute from themselves, in their own slot.
    auto* grid = static_cast<TestLayer*>(list.graphics_layers[0].layer);
    auto* wind = static_cast<TestLayer*>(list.graphics_layers[2].layer);
    // Each of these layers appears as its own source, so the recompute step used the position it
    // was really added at. Stored position 1 would have named the chart instead.
    EXPECT_EQ(grid->carried, (std::vector<std::pair<mGraphicLayer*, int>>{{grid, 4}}));
    EXPECT_EQ(wind->carried, (std::vector<std::pair<mGraphicLayer*, int>>{{wind, 11}}));
    EXPECT_TRUE(static_cast<TestLayer*>(list.graphics_layers[1].layer)->carried.empty());
    EXPECT_FALSE(list.graphics_layers[1].visible);
    EXPECT_TRUE(list.graphics_layers[1].editable);
    // The chart was hidden in the session but is still the drawing layer, now at 1 instead of its
    // stored position 2.
    EXPECT_EQ(list.drawing_layer, 1);
    EXPECT_EQ(list.current_layer, 2);
}

// A name takes up a whole line, so blanks and a drive colon must survive writing and reading
// without any quoting.
TEST_F(LayerSession, WrittenListReadsBackWhole) {
    graphicsLayerManager list;
    list.add_graphic_layer(4, new TestLayer("/home/user/My Data/grid 1.000", 5));
    list.add_graphic_layer(13, new TestLayer("C:/x y/z.awx", 6));
    std::stringstream io;
    io << list;
    graphicsLayerManager back;
    EXPECT_EQ(read_graphics_layers(io, back,
                                   [](std::istream& s, int type, const std::string& name) {
                                       return make_test_layer(s, type, name, nullptr);
                                   }),
              2);
    ASSERT_EQ(back.layer_count(), 2);
    EXPECT_EQ(back.get_layer_filename(0), "/home/user/My Data/grid 1.000");
    EXPECT_EQ(back.get_layer_filename(1), "C:/x y/z.awx");
    EXPECT_EQ(back.get_layer_type(1), 13);
}

TEST_F(LayerSession, BrokenListsStopCleanly) {
    auto maker = [](std::istream& s, int type, const std::string& name) {
        return make_test_layer(s, type, name, nullptr);
    };
    graphicsLayerManager list;
    std::istringstream notalist("Something 3\n");
    ::testing::internal::CaptureStderr();
    // -1 means that no list was found at all, as distinct from 0 or more layers added.
    EXPECT_EQ(read_graphics_layers(notalist, list, maker), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "read_graphics_layers(): no layer list in the session file.\n");
    // A count larger than the entries present.
    std::istringstream shortList("GraphicsLayerCount 1000000\nNo.0 4 0 1\na.000\nBlock 4 1\n");
    ::testing::internal::CaptureStderr();
    // Reading stops at the first entry that is not there and keeps what was already added. The
    // message counts entries from 1, so the missing one is number 2.
    EXPECT_EQ(read_graphics_layers(shortList, list, maker), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "read_graphics_layers(): entry 2 of 1000000 cannot be read.\n");
    // The single layer comes from the short list; the failed read before it added nothing.
    EXPECT_EQ(list.layer_count(), 1);
}

}  // namespace
