/*
 * Takes a mesh of triangle patches through writing to a binary file and to text, recording into a
 * batch list, drawing, map projection and placement on the globe. Graphics calls go to a recorder
 * installed by the fixture, so the tests can look at names, arguments and indices. The view
 * dimension is static state that affects both recording and projection, so it has to be set before
 * those steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "map/core/mMapProjection.h"
#include "map/mGraphicMesh.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"
#include "util/mGlobe.h"

namespace {

std::string temp_path(const char* name) { return ::testing::TempDir() + "/" + name; }

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// vector, which the size checks then catch.
std::vector<unsigned char> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
}

// Reads four bytes, lowest first; the caller must make sure that at + 3 is inside the buffer. The
// top byte is widened to unsigned before the shift because 0x80 or more would not fit a signed
// int.
int32_t word(const std::vector<unsigned char>& b, size_t at) {
    return int32_t(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24));
}

// One triangle (lon, lat) per patch.
void add_triangle(mGraphicMesh& mesh, float lon, float lat) {
    // The corners run counterclockwise with longitude to the right and latitude up: start, one
    // degree east, one degree north. The winding test relies on this order.
    std::vector<tagTriangleNode> nodes = {{lon, lat, 0}, {lon + 1, lat, 0}, {lon, lat + 1, 0}};
    std::vector<tagTriangleElement> tris = {{{0, 1, 2}}};
    mesh.AddPatch(nodes, tris);
}

class MeshTest : public ::testing::Test {
  protected:
    void SetUp() override { rec = mgral_recording::install(); }
    // The dimension is reset because it is static and a test that switched to the box would
    // otherwise affect the next one.
    void TearDown() override {
        mgral::uninit();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
    }
    mgral_recording* rec = nullptr;
};

TEST_F(MeshTest, FileAndTextFormsOffsetTheLaterPatches) {
    mGraphicMesh empty;
    std::string path = temp_path("mesh_empty.bin");
    ASSERT_EQ(empty.Serialize(path.c_str()), 0);
    auto bytes = file_bytes(path);
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(word(bytes, 0), 0);
    EXPECT_EQ(word(bytes, 4), 0);
    std::ostringstream text;
    text << empty;
    EXPECT_EQ(text.str(), "0\n0\n");

    mGraphicMesh two;
    add_triangle(two, 100.5f, 30);
    add_triangle(two, 110, 40);
    path = temp_path("mesh_two.bin");
    ASSERT_EQ(two.Serialize(path.c_str()), 0);
    bytes = file_bytes(path);
    // A node count, two floats per node without z, an index count, then the indices: 4 + 48 + 4 +
    // 24 = 80 bytes.
    ASSERT_EQ(bytes.size(), 4 + 6 * 8 + 4 + 6 * 4u);
    EXPECT_EQ(word(bytes, 0), 6);
    float x0;
    std::memcpy(&x0, &bytes[4], 4);
    EXPECT_EQ(x0, 100.5f);
    size_t m = 4 + 6 * 8;
    // This counts indices, not triangles: two triangles give 6. The second patch's own 0, 1, 2 are
    // stored as 3, 4, 5 because three nodes come before them.
    EXPECT_EQ(word(bytes, m), 6);
    const int want[6] = {0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(word(bytes, m + 4 + 4 * i), want[i]) << i;

    text.str("");
    text << two;
    EXPECT_EQ(text.str(),
              "6\n0 100.5 30\n1 101.5 30\n2 100.5 31\n3 110 40\n4 111 40\n5 110 41\n6\n"
              "0 0 1 2\n1 3 4 5\n");
    std::istringstream in("3\n0 1 2\n");
    in >> two;
    EXPECT_EQ(two.node_count(), 6);  // reading leaves the mesh alone
}

TEST_F(MeshTest, UnopenableFileFailsWithItsMessage) {
    mGraphicMesh mesh;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(mesh.Serialize("/nonexistent-dir/mesh.bin"), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Fail to open file /nonexistent-dir/mesh.bin for writing.\n");
}

TEST_F(MeshTest, BoxRecordingReversesTheWinding) {
    mGraphicMesh mesh;
    add_triangle(mesh, 0, 0);
    std::vector<tagTriangleNode> lonely = {{5, 5, 0}};
    std::vector<tagTriangleElement> none;
    mesh.AddPatch(lonely, none);  // fewer than three indices: nothing drawn
    mesh.red = 0.25f;
    mesh.GenBatchList();
    ASSERT_NE(mesh.batch_list, 0u);
    auto flat = rec->recordedInto(mesh.batch_list);
    // Two patches but one recorded call, since the single-node patch adds none.
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0]->args[0], 4);
    EXPECT_EQ(flat[0]->indices, (std::vector<unsigned>{0, 1, 2}));

    // Projection in the box negates y, which mirrors the triangles; reversing the indices restores
    // their facing. The list must be recorded again after the switch, as the order is fixed at
    // recording time.
    mGraphicComponent::dimension = GRAPHICS_3D_CUBE;
    rec->clear();
    mesh.GenBatchList();
    auto box = rec->recordedInto(mesh.batch_list);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0]->indices, (std::vector<unsigned>{2, 1, 0}));

    rec->clear();
    mesh.Draw();
    // The recorded list held just the triangles, so Draw sends the colour first and then runs the
    // list.
    ASSERT_EQ(rec->calls.size(), 2u);
    EXPECT_EQ(rec->calls[0].name, "foregroundColor3f");
    EXPECT_EQ(rec->calls[0].args[0], 0.25);
    EXPECT_EQ(rec->calls[1].name, "executeBatchList");
    EXPECT_EQ(rec->calls[1].args[0], mesh.batch_list);

    // A copy records its own list; the original's stays with the original.
    mGraphicMesh copy(mesh);
    EXPECT_EQ(copy.batch_list, 0u);
    EXPECT_EQ(copy.node_count(), mesh.node_count());
    // Keeps the handle, since Clear sets the member to 0 and the test still has to ask whether the
    // list itself was released.
    unsigned list = mesh.batch_list;
    // A projection change neither records a new list nor moves nodes: x stays at 0 + 1 = 1.
    mesh.OnProjChange();
    EXPECT_EQ(mesh.batch_list, list);
    EXPECT_EQ(mesh.patches[0].nodes[1].x, 1);
    mesh.Clear();
    EXPECT_EQ(mesh.batch_list, 0u);
    EXPECT_FALSE(rec->isLiveList(list));
}

TEST_F(MeshTest, ProjectionNegatesYInTheBoxAndDropsFailedCorners) {
    // North polar stereographic: the South Pole cannot be projected.
    int h = GetMP(3, 0, 0, 110, 70, 0.001f);
    ASSERT_GE(h, 0);
    mGraphicMesh flat, box;
    add_triangle(flat, 110, 40);
    add_triangle(box, 110, 40);
    // The flat mesh has to be projected before the dimension changes, otherwise both would get
    // negated y and there would be nothing to compare.
    flat.ProjectTransform(h);
    mGraphicComponent::dimension = GRAPHICS_3D_CUBE;
    box.ProjectTransform(h);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(box.patches[0].nodes[i].x, flat.patches[0].nodes[i].x);
        EXPECT_EQ(box.patches[0].nodes[i].y, -flat.patches[0].nodes[i].y);
        EXPECT_EQ(box.patches[0].nodes[i].z, 0);
    }

    mGraphicMesh spike;
    // Node 3 is the South Pole. Triangle 1, 3, 2 uses it and is dropped, while 0, 1, 2 stays with
    // its indices unchanged.
    std::vector<tagTriangleNode> nodes = {{100, 40, 0}, {101, 40, 0}, {100, 41, 0}, {0, -90, 0}};
    std::vector<tagTriangleElement> tris = {{{0, 1, 2}}, {{1, 3, 2}}};
    spike.AddPatch(nodes, tris);
    spike.ProjectTransform(h);
    ASSERT_EQ(spike.patches[0].elements.size(), 1u);
    EXPECT_EQ(spike.patches[0].elements[0].node[1], 1u);
    ReleaseMP(h);
}

TEST_F(MeshTest, SphereTransformPutsNodesOnTheGlobe) {
    mGraphicMesh mesh;
    add_triangle(mesh, 90, 0);
    mesh.SphereTransform();
    const tagTriangleNode& n = mesh.patches[0].nodes[0];
    // Longitude 90 on the equator lands on the positive x axis of a globe of radius 1.
    EXPECT_NEAR(n.x, 1, 1e-6);
    EXPECT_NEAR(n.y, 0, 1e-6);
    EXPECT_NEAR(n.z, 0, 1e-6);
    const tagTriangleNode& top = mesh.patches[0].nodes[2];
    // Node 2 lies at latitude 1, off the axes, so its distance from the centre is checked instead
    // of its coordinates.
    EXPECT_NEAR(std::sqrt(top.x * top.x + top.y * top.y + top.z * top.z), 1, 1e-6);
}

}  // namespace
