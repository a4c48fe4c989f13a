/*
 * Looks a location up by program, then name, and asks GL on a miss; an answer of -1 is kept too,
 * so absent names are not asked again.
 */
#include "mgral/opengl3/glUniformLocations.h"

#include <GL/glew.h>

int glUniformLocations::location(unsigned int program, const char* name) {
    if (!program || !name) return -1;
    Names& names = m_programs[program];
    auto it = names.find(name);
    if (it == names.end()) it = names.emplace(name, glGetUniformLocation(program, name)).first;
    return it->second;
}

void glUniformLocations::forget(unsigned int program) { m_programs.erase(program); }

void glUniformLocations::clear() { m_programs.clear(); }
