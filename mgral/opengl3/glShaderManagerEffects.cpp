/*
 * Builds GL programs from shader files, keeps them under a key in m_effects, and tracks which are
 * in use. A definition stores its define list in m_defines, then each stage is read, deciphered if
 * needed, put behind a version line and the defines, compiled and linked; the program is stored
 * only when all of that worked. UseEffect and UnuseEffect keep a stack in m_effectsInUse, and
 * while it holds anything the stock shader number waits in m_saved. SetEffectData writes to
 * whatever program GL has current, so the effect must be in use first.
 */
#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "mgral/opengl3/glShaderManager.h"
#include "util/mCipher.h"
#include "util/mLittleEndian.h"
#include "util/mResource.h"

// Effects: programs built from shader files, kept under a name. A file is
// plain GLSL (it contains "main(") or a 4-byte little-endian length and that
// many bytes enciphered with the shader-file key. Files are untrusted: what
// does not fit the 16384-character buffer is refused, never copied.

char glShaderManager::shaderText[glShaderManager::kShaderTextSize];

namespace {

// The GL constant itself, 34921, serves as the filler. It lies far above 6, the highest location
// that bindAttributes accepts, so unfilled pairs bind nothing.
const int kUnusedLocation = GL_MAX_VERTEX_ATTRIBS;  // pairs the caller did not fill
// A pair effect adds ten characters such as "modern.vsh", so its name can have at most 101
// characters; the longest tessellation suffix, ".tcsh", leaves room for 106.
const size_t kFileNameSize = 112;                   // composed file names, with the zero

// Carries the attribute pairs from one variadic method to the next, because a variable argument
// list cannot be passed on to another "..." function.
struct AttributeTable {
    int location[4];
    char name[4][16];
};

// Fills all four rows before reading, so that callers can pass on four pairs whatever the count
// was. The caller's list may not be read again after this call, only ended with va_end.
AttributeTable readAttributes(va_list ap) {
    AttributeTable t;
    for (int i = 0; i < 4; ++i) {
        t.location[i] = kUnusedLocation;
        t.name[i][0] = 0;
    }
    int count = va_arg(ap, int);
    // The table has four rows; pairs beyond the fourth stay unread. A zero or negative count
    // leaves every row unused.
    if (count > 4) count = 4;
    for (int i = 0; i < count; ++i) {
        t.location[i] = va_arg(ap, int);
        const char* name = va_arg(ap, const char*);
        // Copies at most 15 characters, so a longer attribute name is cut and would no longer
        // match the one in the shader.
        std::snprintf(t.name[i], sizeof t.name[i], "%s", name ? name : "");
    }
    return t;
}

// Has to run before the program is linked, since GL applies these bindings only at link time. The
// list must already stand behind its count.
void bindAttributes(GLuint program, int count, va_list ap) {
    if (count > 4) count = 4;
    for (int i = 0; i < count; ++i) {
        const int location = va_arg(ap, int);
        const char* name = va_arg(ap, const char*);
        // Both arguments are read before this test, so a skipped pair does not shift the ones
        // after it.
        if (location >= 0 && location <= 6 && name) glBindAttribLocation(program, location, name);
    }
}

// Compiles a shader whose source is already set. The path serves only the message, and the log is
// cut at 1023 characters.
bool compiled(GLuint shader, const char* path) {
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    char log[1024] = {0};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "The shader at %s failed to compile with the following error:\n%s\n", path,
                 log);
    return false;
}

// Writes *log only on failure and leaves the message to the caller, which knows the file names.
bool linked(GLuint program, std::string* log) {
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    char text[1024] = {0};
    glGetProgramInfoLog(program, sizeof text, nullptr, text);
    *log = text;
    return false;
}

// A shader still attached to a program is only marked for deletion and goes away with that
// program, so this may follow the link directly. GL ignores the number 0, which a failed
// glCreateShader gives.
void deleteShaders(const GLuint* shaders, int n) {
    for (int i = 0; i < n; ++i) glDeleteShader(shaders[i]);
}

// Serves both limits: the size of the file as read and the size of the source after the version
// and define lines were added.
void tooLong(const char* owner, size_t limit, long size) {
    std::fprintf(stderr, "%s::LoadShaderFile, shader text buffer is too small\n", owner);
    std::fprintf(stderr, "Predefined size: %d, file size: %ld\n", static_cast<int>(limit), size);
}

// snprintf returns the length it wanted to write, so a result of 112 or more means a cut name. A
// name of 101 characters with "modern.vsh" gives 111 and fits; one of 102 gives 112 and is
// refused.
bool composedName(char* out, const char* name, const char* suffix) {
    const int n = std::snprintf(out, kFileNameSize, "%s%s", name, suffix);
    return n >= 0 && static_cast<size_t>(n) < kFileNameSize;
}

}  // namespace

// Leaves *text untouched when the file cannot be opened or is too large. When the enciphered form
// is refused, *text already holds the raw file bytes, so callers must go by the return value.
bool ReadShaderFileText(const char* path, size_t limit, const char* owner, std::string* text) {
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return false;
    std::vector<char> bytes;
    char chunk[4096];
    size_t n = 0;
    // Counted while read, so that a huge file is not held.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // Tested before the chunk is added, so the vector never grows past the limit. A file of
        // exactly 16384 bytes passes with that limit, one byte more fails.
        if (bytes.size() + n > limit) {
            // Jumps to the end so that the message gives the size of the whole file, not the part
            // read so far.
            std::fseek(f, 0, SEEK_END);
            const long size = std::ftell(f);
            std::fclose(f);
            tooLong(owner, limit, size);
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    std::fclose(f);
    text->assign(bytes.begin(), bytes.end());
    // The content decides, not the file name: "main(" anywhere in the bytes makes the file plain
    // text.
    if (text->find("main(") != std::string::npos) return true;
    // Enciphered: the stated length must lie inside the file.
    if (bytes.size() < 4) return false;
    // The bytes 10 00 00 00 (hexadecimal) give 16, so the file must hold at least 20 bytes. Bytes
    // after the stated length are ignored.
    const int32_t length = mGetInt32LE(reinterpret_cast<const unsigned char*>(bytes.data()));
    // The subtraction cannot wrap, because files under 4 bytes were turned away above.
    if (length < 0 || static_cast<size_t>(length) > bytes.size() - 4) {
        std::fprintf(stderr, "%s::LoadShaderFile, %s states %d enciphered bytes but holds %ld\n",
                     owner, path, static_cast<int>(length), static_cast<long>(bytes.size()) - 4);
        return false;
    }
    text->assign(bytes.begin() + 4, bytes.begin() + 4 + length);
    const std::string& key = mShaderFileKey();
    // Works on the string's own storage. A stated length of 0 skips this, since there is no first
    // character to point at, and yields an empty text with a true result.
    if (!text->empty()) decrypt(&(*text)[0], text->size(), key.data(), key.size());
    return true;
}

// Only sets the source; compiling is left to the caller. The defines come from m_defines, which
// must be set before the call, and all stages of a program get the same list.
bool glShaderManager::LoadShaderFile(const char* path, unsigned int shader) {
    std::string text;
    if (!ReadShaderFileText(path, kShaderTextSize, "glShaderManager", &text)) return false;
    // Version line, one define line a name of the list, then the text.
    char version[32];
    GetVersionDirectiveString(version);
    // GLSL allows nothing but comments and white space before #version, so the defines have to
    // follow it.
    std::string source = version;
    const std::string defines = m_defines;
    size_t start = 0;
    // The list "A;;B" gives "#define A" and "#define B": the empty piece between the separators is
    // skipped, and start ends at 5, past the size of 4. A piece such as "N 4" defines N with a
    // value.
    while (!defines.empty() && start <= defines.size()) {
        size_t end = defines.find(';', start);
        if (end == std::string::npos) end = defines.size();
        if (end > start) source += "#define " + defines.substr(start, end - start) + "\n";
        start = end + 1;
    }
    source += text.c_str();  // the text ends at its first zero byte
    // A file within the limit can still be too long with its added lines. The test uses >= because
    // the closing zero needs a place too, so at most 16383 characters fit.
    if (source.size() >= static_cast<size_t>(kShaderTextSize)) {
        tooLong("glShaderManager", kShaderTextSize, static_cast<long>(source.size()));
        return false;
    }
    // The buffer is static and overwritten by each load. That does no harm to earlier shaders, as
    // glShaderSource takes its own copy.
    std::memcpy(shaderText, source.c_str(), source.size() + 1);
    const char* src = shaderText;
    glShaderSource(shader, 1, &src, nullptr);
    return true;
}

// The variable arguments must begin with the int count. Both shader objects are made first, so
// each failure path can delete the two together.
unsigned int glShaderManager::LoadShaderPairFileWithAttributes(const char* vp, const char* fp,
                                                               ...) {
    GLuint s[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
    if (!LoadShaderFile(vp, s[0])) {
        deleteShaders(s, 2);
        std::fprintf(stderr, "The shader file %s could not be found.\n", vp ? vp : "");
        return 0;
    }
    if (!LoadShaderFile(fp, s[1])) {
        deleteShaders(s, 2);
        std::fprintf(stderr, "The shader file %s  could not be found.\n", fp ? fp : "");
        return 0;
    }
    // Stops at the first stage that fails, so a broken vertex shader hides errors in the fragment
    // shader until it compiles.
    if (!compiled(s[0], vp) || !compiled(s[1], fp)) {
        deleteShaders(s, 2);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, s[0]);
    glAttachShader(program, s[1]);
    va_list ap;
    va_start(ap, fp);
    const int count = va_arg(ap, int);
    bindAttributes(program, count, ap);
    va_end(ap);
    std::string log;
    const bool ok = linked(program, &log);
    // The shaders are no longer needed once the link was tried, whether it worked or not.
    deleteShaders(s, 2);
    if (!ok) {
        std::fprintf(stderr,
                     "The programs %s and %s failed to link with the following errors:\n%s\n", vp,
                     fp, log.c_str());
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Same steps as the pair loader with four stages. The stage order in paths and s must agree, as
// both are walked with one index.
unsigned int glShaderManager::LoadTessellationShaderFileWithAttributes(const char* vp,
                                                                       const char* tcp,
                                                                       const char* tep,
                                                                       const char* fp, ...) {
    // The version line names GLSL 4 only on an OpenGL 4 context.
    GLint major = 0;
    // A context older than OpenGL 3 does not know this query and leaves major at 0, which is
    // refused as well.
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    if (major < 4) {
        std::fprintf(stderr,
                     "glShaderManager::LoadTessellationShaderFileWithAttributes(): this OpenGL "
                     "has no tessellation shaders\n");
        return 0;
    }
    const char* paths[4] = {vp, tcp, tep, fp};
    GLuint s[4] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_TESS_CONTROL_SHADER),
                   glCreateShader(GL_TESS_EVALUATION_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
    // All four files are loaded before the first is compiled, so an unreadable file is reported
    // ahead of any compile error.
    for (int i = 0; i < 4; ++i)
        if (!LoadShaderFile(paths[i], s[i])) {
            deleteShaders(s, 4);
            std::fprintf(stderr,
                         i < 3 ? "The shader file %s could not be found.\n"
                               : "The shader file %s  could not be found.\n",
                         paths[i] ? paths[i] : "");
            return 0;
        }
    for (int i = 0; i < 4; ++i)
        if (!compiled(s[i], paths[i])) {
            deleteShaders(s, 4);
            return 0;
        }
    GLuint program = glCreateProgram();
    for (GLuint shader : s) glAttachShader(program, shader);
    va_list ap;
    va_start(ap, fp);
    const int count = va_arg(ap, int);
    bindAttributes(program, count, ap);
    va_end(ap);
    std::string log;
    const bool ok = linked(program, &log);
    deleteShaders(s, 4);
    if (!ok) {
        std::fprintf(stderr,
                     "The programs %s, %s, %s and %s failed to link with the following "
                     "errors:\n%s\n",
                     vp, tcp, tep, fp, log.c_str());
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// A known name returns true at once, without comparing defines or attributes: the first definition
// stands until it is undefined. No user is counted here, so for an effect defined only this way a
// single UndefineEffect frees it.
bool glShaderManager::DefineEffect(const char* name, const char* defines, ...) {
    if (!name) return false;
    if (m_effects.count(name)) return true;
    va_list ap;
    va_start(ap, defines);
    const AttributeTable t = readAttributes(ap);
    va_end(ap);
    return defineFromFiles(name, name, defines, &t);
}

// The key is separate from the file name, so the same files can be built with several define
// lists. Two definitions of one key count to 2; the first UndefineEffect brings it to 1 and the
// second frees the program.
bool glShaderManager::DefineSharedEffect(const char* key, const char* name, const char* defines,
                                         ...) {
    if (!key || !name) return false;
    if (m_effects.count(key)) {
        ++m_effectUsers[key];
        return true;
    }
    va_list ap;
    va_start(ap, defines);
    const AttributeTable t = readAttributes(ap);
    va_end(ap);
    if (!defineFromFiles(key, name, defines, &t)) return false;
    // Counted only after success, so a failed definition leaves no entry behind and can be tried
    // again.
    m_effectUsers[key] = 1;
    return true;
}

// The attributes are an AttributeTable passed as a plain pointer, since that type is local to this
// source file and the class declaration cannot name it.
bool glShaderManager::defineFromFiles(const char* key, const char* name, const char* defines,
                                      const void* attributes) {
    const AttributeTable& t = *static_cast<const AttributeTable*>(attributes);
    char vs[kFileNameSize], fs[kFileNameSize];
    if (!composedName(vs, name, "modern.vsh") || !composedName(fs, name, "modern.fsh")) {
        std::fprintf(stderr, "glShaderManager::DefineEffect(): effect name %s is too long\n", name);
        return false;
    }
    // m_defines holds 63 characters and a zero. A longer list is refused because cutting it could
    // leave half a macro name.
    if (defines && std::strlen(defines) >= sizeof m_defines) {
        std::fprintf(stderr,
                     "glShaderManager::DefineEffect(): define list of %s is too long (at most "
                     "%d characters)\n",
                     name, static_cast<int>(sizeof m_defines) - 1);
        return false;
    }
    char vp[260], fp[260];
    absoluteBundleResourcePath(vs, nullptr, vp);
    absoluteBundleResourcePath(fs, nullptr, fp);
    // Must come before the load, where LoadShaderFile reads the list. A null list becomes an empty
    // one, which also clears what the previous effect left.
    std::snprintf(m_defines, sizeof m_defines, "%s", defines ? defines : "");
    // Four pairs go out every time; the rows the caller did not fill carry kUnusedLocation and are
    // passed over.
    const unsigned int program = LoadShaderPairFileWithAttributes(
        vp, fp, 4, t.location[0], t.name[0], t.location[1], t.name[1], t.location[2], t.name[2],
        t.location[3], t.name[3]);
    if (!program) return false;
    m_effects[key] = program;
    return true;
}

// Uses the bare suffixes without "modern", yet stores into the same map as the pair effects, so
// one name cannot stand for both kinds.
bool glShaderManager::DefineTessellationEffect(const char* name, const char* defines, ...) {
    if (!name) return false;
    if (m_effects.count(name)) return true;
    char files[4][kFileNameSize];
    const char* suffixes[4] = {".vsh", ".tcsh", ".tesh", ".fsh"};
    for (int i = 0; i < 4; ++i)
        if (!composedName(files[i], name, suffixes[i])) {
            std::fprintf(stderr,
                         "glShaderManager::DefineTessellationEffect(): effect name %s is too "
                         "long\n",
                         name);
            return false;
        }
    if (defines && std::strlen(defines) >= sizeof m_defines) {
        std::fprintf(stderr,
                     "glShaderManager::DefineTessellationEffect(): define list of %s is too long "
                     "(at most %d characters)\n",
                     name, static_cast<int>(sizeof m_defines) - 1);
        return false;
    }
    char paths[4][260];
    for (int i = 0; i < 4; ++i) absoluteBundleResourcePath(files[i], nullptr, paths[i]);
    std::snprintf(m_defines, sizeof m_defines, "%s", defines ? defines : "");
    va_list ap;
    va_start(ap, defines);
    const AttributeTable t = readAttributes(ap);
    va_end(ap);
    const unsigned int program = LoadTessellationShaderFileWithAttributes(
        paths[0], paths[1], paths[2], paths[3], 4, t.location[0], t.name[0], t.location[1],
        t.name[1], t.location[2], t.name[2], t.location[3], t.name[3]);
    if (!program) return false;
    m_effects[name] = program;
    return true;
}

// Looks up with find, so asking for an unknown name adds no entry. Only nonzero programs are
// stored, which keeps 0 free to mean undefined.
unsigned int glShaderManager::effect(const char* name) const {
    if (!name) return 0;
    auto it = m_effects.find(name);
    return it == m_effects.end() ? 0 : it->second;
}

bool glShaderManager::UndefineEffect(const char* name) {
    const unsigned int program = effect(name);
    if (!program) return false;
    auto users = m_effectUsers.find(name);
    if (users != m_effectUsers.end()) {
        if (--users->second > 0) return true;  // others still draw with it
        m_effectUsers.erase(users);
    }
    // A program still in use goes out of use: the stock shaders come back
    // when no effect is left in use.
    const size_t before = m_effectsInUse.size();
    // Removes every nested use of the program, where UnuseEffect removes one. Running backwards,
    // an erase shifts only entries that were already checked.
    for (size_t i = m_effectsInUse.size(); i-- > 0;)
        if (m_effectsInUse[i] == program) m_effectsInUse.erase(m_effectsInUse.begin() + i);
    if (before != m_effectsInUse.size()) {
        if (m_effectsInUse.empty()) {
            glUseProgram(0);
            // A stock shader that was made current in the meantime is kept; only the effect marker
            // is replaced.
            if (m_current == GLT_SHADER_LAST) m_current = m_saved;
        } else {
            glUseProgram(m_effectsInUse.back());
        }
    }
    // Follows the glUseProgram calls above, because GL puts off deleting a program that is still
    // current.
    glDeleteProgram(program);
    // GL may give the same number to a later program, whose uniforms can lie at other locations.
    m_effectUniforms.forget(program);
    m_effects.erase(name);
    return true;
}

// Nested uses keep the stock shader of the outermost one, so that the last
// UnuseEffect gives it back.
unsigned int glShaderManager::UseEffect(const char* name) {
    const unsigned int program = effect(name);
    if (!program) return 0;
    glUseProgram(program);
    SetClipDistances(false);  // effects write no clip distances
    // With stock shader 3 current, using A saves 3 and sets 11; using B inside A must not save
    // that 11, or the final UnuseEffect would restore the marker instead of 3.
    if (m_effectsInUse.empty()) m_saved = m_current;
    m_effectsInUse.push_back(program);
    m_current = GLT_SHADER_LAST;
    return program;
}

// Takes away the innermost use of this effect, which need not be the innermost of all. An effect
// that is defined but not in use changes nothing, and its program is still returned.
unsigned int glShaderManager::UnuseEffect(const char* name) {
    const unsigned int program = effect(name);
    if (!program) return 0;
    for (size_t i = m_effectsInUse.size(); i-- > 0;)
        if (m_effectsInUse[i] == program) {
            m_effectsInUse.erase(m_effectsInUse.begin() + i);
            if (m_effectsInUse.empty()) m_current = m_saved;
            else glUseProgram(m_effectsInUse.back());  // the enclosing effect draws on
            break;
        }
    return program;
}

// GL_TRUE makes GL transpose the values, so m.m is handed over row by row. GL ignores a location
// of -1, so a uniform the linker dropped does no harm.
void glShaderManager::SetEffectData(const char* e, const char* u,
                                    const mRender::mMatrix4x4<float>& m) {
    if (const unsigned int p = effect(e))
        glUniformMatrix4fv(m_effectUniforms.location(p, u), 1, GL_TRUE, m.m);
}

void glShaderManager::SetEffectData(const char* e, const char* u,
                                    const mRender::mMatrix3x3<float>& m) {
    if (const unsigned int p = effect(e))
        glUniformMatrix3fv(m_effectUniforms.location(p, u), 1, GL_TRUE, m.m);
}

// Sets an array of vec4. The components are copied one by one into a flat array, so nothing
// depends on how mVector4 is laid out: for v[1].y the place is values[5].
void glShaderManager::SetEffectData(const char* e, const char* u, int count,
                                    const mRender::mVector4<float>* v) {
    const unsigned int p = effect(e);
    if (!p || count <= 0 || !v) return;
    // The count is widened before multiplying, which keeps a large count from overflowing int.
    float* values = new (std::nothrow) float[static_cast<size_t>(count) * 4];
    if (!values) {
        std::fprintf(stderr, "memory allocation error.\n");
        return;
    }
    for (int i = 0; i < count; ++i) {
        values[4 * i] = v[i].x;
        values[4 * i + 1] = v[i].y;
        values[4 * i + 2] = v[i].z;
        values[4 * i + 3] = v[i].w;
    }
    glUniform4fv(m_effectUniforms.location(p, u), count, values);
    delete[] values;
}

void glShaderManager::SetEffectData(const char* e, const char* u,
                                    const mRender::mVector4<float>& v) {
    const float f[4] = {v.x, v.y, v.z, v.w};
    if (const unsigned int p = effect(e)) glUniform4fv(m_effectUniforms.location(p, u), 1, f);
}

void glShaderManager::SetEffectData(const char* e, const char* u,
                                    const mRender::mVector3<float>& v) {
    const float f[3] = {v.x, v.y, v.z};
    if (const unsigned int p = effect(e)) glUniform3fv(m_effectUniforms.location(p, u), 1, f);
}

void glShaderManager::SetEffectData(const char* e, const char* u,
                                    const mRender::mVector2<float>& v) {
    const float f[2] = {v.x, v.y};
    if (const unsigned int p = effect(e)) glUniform2fv(m_effectUniforms.location(p, u), 1, f);
}

// The argument type picks the GL call: 1.0f comes here, a plain 1 goes to the int version. GL
// rejects a float call on an int or sampler uniform.
void glShaderManager::SetEffectData(const char* e, const char* u, float v) {
    if (const unsigned int p = effect(e)) glUniform1f(m_effectUniforms.location(p, u), v);
}

void glShaderManager::SetEffectData(const char* e, const char* u, int v) {
    if (const unsigned int p = effect(e)) glUniform1i(m_effectUniforms.location(p, u), v);
}

void glShaderManager::GetDefineString(char* buffer) {
    if (buffer) buffer[0] = 0;
}
