#ifndef MGRAL_OPENGL3_GLUNIFORMLOCATIONS_H
#define MGRAL_OPENGL3_GLUNIFORMLOCATIONS_H

#include <functional>
#include <map>
#include <string>
#include <unordered_map>

// Uniform locations of linked programs, asked of GL once per program and name.
// A program must be forgotten when it is deleted or linked again: GL may hand
// the same name to a new program.
class glUniformLocations {
  public:
    int location(unsigned int program, const char* name);  // -1: no such uniform
    void forget(unsigned int program);
    void clear();

  private:
    typedef std::map<std::string, int, std::less<>> Names;
    std::unordered_map<unsigned int, Names> m_programs;
};

#endif
