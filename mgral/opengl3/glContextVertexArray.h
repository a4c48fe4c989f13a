#ifndef MGRAL_OPENGL3_GLCONTEXTVERTEXARRAY_H
#define MGRAL_OPENGL3_GLCONTEXTVERTEXARRAY_H

#include <map>
#include <memory>
#include <vector>

// A number for the current GL context, never reused by a later one; 0 when
// no context is current.
unsigned long glCurrentContextSerial();

// Array names whose owner went while another context was current, by context
// serial; a context's entry goes with the context.
std::map<unsigned long, std::vector<unsigned int>>& glPendingVertexArrays();

// The vertex array object of one recorded primitive, in every context that
// draws it. Buffers are shared by the contexts of a share group, array
// objects are not: the array is made where the item is recorded and again,
// from the recorded attribute layout, in each other context on its first use
// there. An array is deleted in its own context (at once when that is
// current, else the next time it is).
class glContextVertexArray {
  public:
    typedef std::shared_ptr<unsigned int> Buffer;

    ~glContextVertexArray();
    glContextVertexArray(const glContextVertexArray&) = delete;
    glContextVertexArray& operator=(const glContextVertexArray&) = delete;

    // Made and bound in the current context; null when GL gives no array.
    static std::shared_ptr<glContextVertexArray> create();

    // What the caller has just set in the bound array, so other contexts can
    // repeat it: float attributes of a buffer, and the element buffer.
    void addAttribute(const Buffer& buffer, int location, int size, int stride, long offset);
    void setElementBuffer(const Buffer& buffer);

    void bind() const;  // the array of the current context, made there when missing
    unsigned int arrayOfCurrentContext() const;  // 0 when it could not be made

    static int arraysMadeForOtherContexts();  // counter, for the tests

  private:
    glContextVertexArray() = default;
    struct Attribute {
        Buffer buffer;
        int location, size, stride;
        long offset;
    };
    std::vector<Attribute> attributes_;
    Buffer elements_;
    mutable std::map<unsigned long, unsigned int> arrays_;  // context serial -> array name
};

#endif
