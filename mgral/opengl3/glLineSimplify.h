#ifndef MGRAL_OPENGL3_GLLINESIMPLIFY_H
#define MGRAL_OPENGL3_GLLINESIMPLIFY_H

#include <vector>

// Douglas-Peucker over the strips of an index list (runs between restart
// indices): each strip keeps its ends and every vertex farther than
// tolerance (model units, x y z floats per vertex) from the simplified line.
void simplifyStrips(const std::vector<float>& xyz, const std::vector<unsigned int>& indices,
                    unsigned int restart, float tolerance, std::vector<unsigned int>* out);

#endif
