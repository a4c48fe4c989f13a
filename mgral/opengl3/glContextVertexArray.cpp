/*
 * Keeps one vertex array name per GL context for a shared drawing item. create() makes the array
 * in the current context and leaves it bound; the caller sets it up and reports the same layout
 * through addAttribute and setElementBuffer. bind() looks up the current serial and, where no
 * array exists yet, builds one from that record. Names owned by other contexts at destruction wait
 * in the pending map until an array is asked for there.
 */
#include "mgral/opengl3/glContextVertexArray.h"

#include <GL/glew.h>

namespace {

int madeForOthers = 0;

void deletePendingOfCurrent(unsigned long serial) {
    auto& pending = glPendingVertexArrays();
    auto it = pending.find(serial);
    if (it == pending.end()) return;
    glDeleteVertexArrays(static_cast<GLsizei>(it->second.size()), it->second.data());
    pending.erase(it);
}

}  // namespace

std::shared_ptr<glContextVertexArray> glContextVertexArray::create() {
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    if (name == 0) return nullptr;
    std::shared_ptr<glContextVertexArray> made(new glContextVertexArray);
    made->arrays_[glCurrentContextSerial()] = name;
    glBindVertexArray(name);
    return made;
}

glContextVertexArray::~glContextVertexArray() {
    const unsigned long current = glCurrentContextSerial();
    for (const auto& entry : arrays_) {
        if (entry.first == current) glDeleteVertexArrays(1, &entry.second);
        else glPendingVertexArrays()[entry.first].push_back(entry.second);
    }
}

void glContextVertexArray::addAttribute(const Buffer& buffer, int location, int size, int stride,
                                        long offset) {
    attributes_.push_back({buffer, location, size, stride, offset});
}

void glContextVertexArray::setElementBuffer(const Buffer& buffer) { elements_ = buffer; }

// Const, yet it may add to the mutable arrays_. Making an array ends with array 0 and buffer 0
// bound, so bind() still has to bind the result.
unsigned int glContextVertexArray::arrayOfCurrentContext() const {
    const unsigned long serial = glCurrentContextSerial();
    deletePendingOfCurrent(serial);
    auto it = arrays_.find(serial);
    if (it != arrays_.end()) return it->second;
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    if (name == 0) return 0;
    glBindVertexArray(name);
    for (const Attribute& a : attributes_) {
        if (!a.buffer) continue;
        // glVertexAttribPointer stores the buffer bound at the moment of the call, so this comes
        // first.
        glBindBuffer(GL_ARRAY_BUFFER, *a.buffer);
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, a.stride,
                              reinterpret_cast<const void*>(a.offset));
    }
    // The element buffer binding is part of the array's state: it must be set while the array is
    // bound and not cleared before array 0 is.
    if (elements_) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, *elements_);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    arrays_[serial] = name;
    ++madeForOthers;
    return name;
}

void glContextVertexArray::bind() const { glBindVertexArray(arrayOfCurrentContext()); }

int glContextVertexArray::arraysMadeForOtherContexts() { return madeForOthers; }
