/*
 * Holds triangle patches of one colour, moves their nodes into view coordinates and records them
 * in a batch list that drawing replays. The usual order is to clear, add patches, transform once,
 * record and draw. Both transforms overwrite the longitudes and latitudes, so another view needs
 * the patches built anew. The list is a snapshot: later changes to the patches do not show until
 * it is recorded again. Node indices count within a patch and are shifted only when the mesh is
 * written out as one.
 */
#include "map/mGraphicMesh.h"

#include <cstdio>
#include <istream>
#include <locale>
#include <new>
#include <ostream>

#include "map/core/mBinaryFile.h"
#include "map/core/mMapProjection.h"
#include "mgral/mgral.h"
#include "util/mGlobe.h"

mGraphicMesh::mGraphicMesh() : batch_list(0), red(0), green(0), blue(0), alpha(1.0f) {}

// The copy starts without a list because each mesh deletes its own; a shared one would be deleted
// twice. It has to be recorded before the copy can show anything.
mGraphicMesh::mGraphicMesh(const mGraphicMesh& other)
    : mGraphicComponent(other),
      patches(other.patches),
      batch_list(0),
      red(other.red),
      green(other.green),
      blue(other.blue),
      alpha(other.alpha) {}

mGraphicMesh& mGraphicMesh::operator=(const mGraphicMesh& other) {
    // Without this test, assigning a mesh to itself would throw away its recorded list.
    if (this == &other) return *this;
    mGraphicComponent::operator=(other);
    if (batch_list) mgral::deleteBatchLists(batch_list, 1);
    batch_list = 0;
    patches = other.patches;
    red = other.red;
    green = other.green;
    blue = other.blue;
    alpha = other.alpha;
    return *this;
}

mGraphicMesh::~mGraphicMesh() {
    // A mesh may outlive the mgral instance, so the list is deleted only while one exists.
    if (batch_list && mgral::_instance) mgral::deleteBatchLists(batch_list, 1);
}

void mGraphicMesh::Clear() {
    patches.clear();
    if (batch_list) mgral::deleteBatchLists(batch_list, 1);
    batch_list = 0;
}

void mGraphicMesh::AddPatch(std::vector<tagTriangleNode>& nodes,
                            std::vector<tagTriangleElement>& elements) {
    // Both vectors are copied, so the caller can go on reusing its own.
    patches.push_back({nodes, elements});
}

int mGraphicMesh::node_count() const {
    size_t n = 0;
    for (const auto& p : patches) n += p.nodes.size();
    return int(n);
}

int mGraphicMesh::triangle_count() const {
    size_t n = 0;
    for (const auto& p : patches) n += p.elements.size();
    return int(n);
}

void mGraphicMesh::ProjectTransform(int projectionHandle) {
    bool box = mGraphicComponent::dimension == GRAPHICS_3D_CUBE;
    for (auto& patch : patches) {
        std::vector<bool> failed(patch.nodes.size(), false);
        bool any = false;
        for (size_t i = 0; i < patch.nodes.size(); ++i) {
            tagTriangleNode& n = patch.nodes[i];
            float x = 0, y = 0;
            if (project_world2image(projectionHandle, x, y, 1, n.x, n.y) != 0) {
                failed[i] = any = true;
                // A failed node is zeroed but stays in place, since removing it would shift the
                // indices of the nodes after it.
                n.x = n.y = n.z = 0;
                continue;
            }
            n.x = x;
            n.y = box ? -y : y;
            n.z = 0;
        }
        if (!any) continue;
        // A triangle with an unprojected corner would reach to the origin.
        std::vector<tagTriangleElement> kept;
        kept.reserve(patch.elements.size());
        for (const auto& t : patch.elements) {
            bool ok = true;
            // Drops a triangle for an index out of range as well as for a failed node. If node 2
            // failed, (0, 1, 2) goes and (0, 1, 3) stays.
            for (unsigned k : t.node) ok = ok && k < failed.size() && !failed[k];
            if (ok) kept.push_back(t);
        }
        patch.elements.swap(kept);
    }
}

void mGraphicMesh::SphereTransform() {
    for (auto& patch : patches)
        for (auto& n : patch.nodes) {
            float x, y, z;
            // The fill lies at the bare sphere radius; unlike the draped lines it gets no
            // elevation.
            geographic2cardisian(mGraphicComponent::sphere_radius, n.x, n.y, &x, &y, &z);
            n.x = x;
            n.y = y;
            n.z = z;
        }
}

void mGraphicMesh::GenBatchList() {
    if (batch_list) mgral::deleteBatchLists(batch_list, 1);
    batch_list = mgral::newBatchList();
    if (!batch_list) return;
    // The box mirrors y, so triangles are wound the other way round there.
    bool box = mGraphicComponent::dimension == GRAPHICS_3D_CUBE;
    for (const auto& patch : patches) {
        int count = int(patch.nodes.size());
        int indexCount = int(patch.elements.size() * 3);
        if (indexCount < 3) continue;
        tag_mpoint* vertices = new (std::nothrow) tag_mpoint[count];
        unsigned int* indices = new (std::nothrow) unsigned int[indexCount];
        if (!vertices || !indices) {
            std::fprintf(stderr, "Memory allocation error in mGraphicMesh::GenBatchList()\n");
            delete[] vertices;
            delete[] indices;
            // Only this patch is left out; returning here would leave the list open without its
            // endBatchList.
            continue;
        }
        for (int i = 0; i < count; ++i)
            vertices[i] = {patch.nodes[i].x, patch.nodes[i].y, patch.nodes[i].z};
        for (size_t t = 0; t < patch.elements.size(); ++t) {
            const unsigned* n = patch.elements[t].node;
            unsigned* out = indices + 3 * t;
            // Swapping the outer two indices reverses the winding: (0, 1, 2) becomes (2, 1, 0),
            // which makes up for the mirrored y.
            out[0] = box ? n[2] : n[0];
            out[1] = n[1];
            out[2] = box ? n[0] : n[2];
        }
        mgral::drawGeometricObject(4, vertices, count, indices, indexCount);
        delete[] vertices;
        delete[] indices;
    }
    mgral::endBatchList();
}

void mGraphicMesh::Draw() {
    // The colour is set outside the list, so a new one takes effect without recording again.
    mgral::foregroundColor3f(red, green, blue);
    mgral::executeBatchList(batch_list);
}

// Writes the node count, the x and y of each node, the index count and the indices; z is left out.
// Indices are shifted by the nodes of earlier patches: after a first patch of 4 nodes, index 0 of
// the second is written as 4.
int mGraphicMesh::Serialize(const char* path) const {
    std::vector<unsigned char> bytes;
    mBinaryFile::put_int(bytes, node_count());
    for (const auto& p : patches)
        for (const auto& n : p.nodes) {
            mBinaryFile::put_float(bytes, n.x);
            mBinaryFile::put_float(bytes, n.y);
        }
    mBinaryFile::put_int(bytes, triangle_count() * 3);
    int offset = 0;
    for (const auto& p : patches) {
        for (const auto& t : p.elements)
            for (unsigned k : t.node) mBinaryFile::put_int(bytes, int(k) + offset);
        offset += int(p.nodes.size());
    }
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "Fail to open file %s for writing.\n", path);
        return -1;
    }
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return 0;
}

std::ostream& operator<<(std::ostream& out, const mGraphicMesh& mesh) {
    // The classic locale keeps digit grouping and decimal commas out of the numbers; the stream's
    // own locale is put back at the end.
    std::locale previous = out.imbue(std::locale::classic());
    out << mesh.node_count() << "\n";
    int number = 0;
    for (const auto& p : mesh.patches)
        for (const auto& n : p.nodes) out << number++ << " " << n.x << " " << n.y << "\n";
    // This counts indices, not rows: two triangles give 6 here and two rows below.
    out << mesh.triangle_count() * 3 << "\n";
    int offset = 0;
    number = 0;
    for (const auto& p : mesh.patches) {
        for (const auto& t : p.elements)
            out << number++ << " " << t.node[0] + offset << " " << t.node[1] + offset << " "
                << t.node[2] + offset << "\n";
        offset += int(p.nodes.size());
    }
    out.imbue(previous);
    return out;
}

std::istream& operator>>(std::istream& in, mGraphicMesh&) { return in; }
