#ifndef MGRAL_OPENGL3_GLTRIANGLERUNS_H
#define MGRAL_OPENGL3_GLTRIANGLERUNS_H

#include <cstddef>
#include <vector>

// Runs of an indexed mesh's triangles, each with a sphere about its corners: a line that
// passes a run's sphere by more than its radius meets none of the run's triangles, so a search
// along a ray skips the run.
struct glTriangleRun {
    size_t first, end;  // positions in the index array of the run's triangles
    double centre[3];
    double radius;
};

// Runs of up to 16 consecutive triangles; corners that name no vertex are left out.
std::vector<glTriangleRun> makeTriangleRuns(const std::vector<unsigned int>& indices,
                                            const std::vector<float>& xyz);
// False when the line through origin along direction passes clear of the run's sphere, with a
// margin above the triangle test's slack and rounding.
bool lineMayMeetRun(const glTriangleRun& run, const float* origin, const float* direction);

#endif
