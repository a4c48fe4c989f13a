#ifndef MAP_MGRAPHICMESH_H
#define MAP_MGRAPHICMESH_H

#include <iosfwd>
#include <string>
#include <vector>

#include "graphics/mGraphicComponent.h"
#include "util/PolygonTessTriangle.h"

// Nodes and triangles of one triangulated polygon; indices count within the patch.
struct mGraphicMeshPatch {
    std::vector<tagTriangleNode> nodes;
    std::vector<tagTriangleElement> elements;
};

// A filled triangle mesh in one colour: built in longitude/latitude, then
// transformed in place into the coordinates of the view and recorded.
class mGraphicMesh : public mGraphicComponent {
  public:
    mGraphicMesh();
    mGraphicMesh(const mGraphicMesh& other);  // the copy records its own list
    mGraphicMesh& operator=(const mGraphicMesh& other);
    ~mGraphicMesh() override;

    void Draw() override;
    void OnProjChange() override {}  // the owner transforms and records again
    void GenBatchList() override;
    std::string name() const override { return "mesh"; }

    void Clear();  // drops the patches and the batch list
    void AddPatch(std::vector<tagTriangleNode>& nodes, std::vector<tagTriangleElement>& elements);
    // Longitude/latitude to image coordinates (y negated in the box); triangles
    // touching a node that cannot be projected are dropped.
    void ProjectTransform(int projectionHandle);
    void SphereTransform();                 // longitude/latitude onto the globe
    int Serialize(const char* path) const;  // 0, or -1 when the file cannot be created

    bool empty() const { return patches.empty(); }
    int node_count() const;
    int triangle_count() const;

    std::vector<mGraphicMeshPatch> patches;
    unsigned int batch_list;
    float red, green, blue;  // 0..1
    float alpha;             // not used by drawing
};

std::ostream& operator<<(std::ostream& out, const mGraphicMesh& mesh);
std::istream& operator>>(std::istream& in, mGraphicMesh& mesh);  // reads nothing

#endif
