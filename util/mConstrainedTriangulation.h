#pragma once

// Exchange record of the polygon triangulator: every list is malloc'ed and
// owned by whoever fills it; release with free_triangulateio().
struct triangulateio {
    double* pointlist;           // x, y pairs
    double* pointattributelist;  // numberofpointattributes per point
    int* pointmarkerlist;
    int numberofpoints;
    int numberofpointattributes;

    int* trianglelist;  // three corners per triangle, counter-clockwise
    double* triangleattributelist;
    double* trianglearealist;
    int* neighborlist;
    int numberoftriangles;
    int numberofcorners;
    int numberoftriangleattributes;

    int* segmentlist;  // two end points per boundary segment
    int* segmentmarkerlist;
    int numberofsegments;

    double* holelist;  // x, y of a point inside each hole
    int numberofholes;

    double* regionlist;
    int numberofregions;

    int* edgelist;
    int* edgemarkerlist;
    int numberofedges;
};

// Triangulates the planar straight-line graph of `in` into `out` (which must
// be empty). Switches:
//   p  use the segments: keep what the closed rings enclose (even-odd, so an
//      inner ring is a hole) and drop the regions around the hole points
//   c  keep the whole convex hull instead (holes still dropped)
//   z  indices count from 0 (else from 1)
//   q  minimum angle in degrees (default 20) for added points
//   a  maximum triangle area, e.g. "a2.0"
//   D  conforming Delaunay
//   Q  quiet (always)
// Crossing segments are split at their crossings first. Refinement is
// bounded (about 40 added points per input point plus what the area bound
// needs); where it fails near crossings the mesh is kept coarser, with a
// message. Returns 0, or -1 with one message line on bad input.
int triangulate(const char* switches, const triangulateio* in, triangulateio* out);
