/*
 * Keeps the dimensions, attributes and variables of a dataset in memory and converts their values
 * to double. value_of maps a type code to the C++ type of the stored bytes, and the getters rely
 * on it. Names and attribute texts are malloc copies owned by their object, while a variable's
 * values sit in a block that is taken over with acquire() and given up with release(). The type
 * field decides how values are stored, read and freed, so it has to be set before values are
 * attached.
 */
#include "data/nc_dataset.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

namespace {

// The result belongs to the caller, who frees it with free(). Null means either null text or a
// failed allocation.
char* copy_text(const char* text) {
    if (!text) return nullptr;
    size_t n = strlen(text);
    char* out = static_cast<char*>(malloc(n + 1));
    if (out) memcpy(out, text, n + 1);
    return out;
}

// Copies the bytes out instead of casting the pointer, so p needs no particular alignment. i
// counts elements and is not checked. Integers beyond 2^53 can lose their low digits in a double.
template <typename T>
double at(const void* p, int64_t i) {
    T v;
    memcpy(&v, static_cast<const unsigned char*>(p) + i * int64_t(sizeof(T)), sizeof(T));
    return double(v);
}

// text_as_byte decides whether type 2 yields the character's code or 0. Unknown types also give 0,
// which a caller cannot tell from a stored 0.
double value_of(int type, const void* p, int64_t i, bool text_as_byte) {
    switch (type) {
        case 1: return at<signed char>(p, i);
        case 2: return text_as_byte ? at<signed char>(p, i) : 0.0;
        case 3: return at<int16_t>(p, i);
        case 4: return at<int32_t>(p, i);
        case 5: return at<float>(p, i);
        case 6: return at<double>(p, i);
        case 7: return at<unsigned char>(p, i);
        case 8: return at<uint16_t>(p, i);
        case 9: return at<uint32_t>(p, i);
        case 10: return at<int64_t>(p, i);
        case 11: return at<uint64_t>(p, i);
        default: return 0.0;
    }
}

}  // namespace

// Includes the text type 2 but not 12, which attributes hold as a text pointer.
bool nc_type_has_values(int type) { return type >= 1 && type <= 11; }

// 0 means that the code has no fixed element size here, as with 12.
int nc_type_size(int type) {
    switch (type) {
        case 1:
        case 2:
        case 7: return 1;
        case 3:
        case 8: return 2;
        case 4:
        case 5:
        case 9: return 4;
        case 6:
        case 10:
        case 11: return 8;
        default: return 0;
    }
}

nc_dimension::nc_dimension() : name(nullptr), length(0) {}
nc_dimension::nc_dimension(const char* n, uint64_t l) : name(copy_text(n)), length(l) {}
nc_dimension::nc_dimension(const nc_dimension& o) : name(copy_text(o.name)), length(o.length) {}
nc_dimension& nc_dimension::operator=(const nc_dimension& o) {
    if (this == &o) return *this;
    char* n = copy_text(o.name);
    free(name);
    name = n;
    length = o.length;
    return *this;
}
nc_dimension::~nc_dimension() { free(name); }

nc_attribute::nc_attribute() : name(nullptr), type(0), count(0) { memset(&value, 0, sizeof value); }

nc_attribute::nc_attribute(const nc_attribute& o)
    : name(copy_text(o.name)), type(o.type), count(o.count) {
    memset(&value, 0, sizeof value);
    // Types 2 and 12 hold a pointer that the destructor frees, so each object needs a text of its
    // own; plain bytes would make two objects free the same one.
    if (type == 2 || type == 12) value.text = copy_text(o.value.text);
    else if (nc_type_has_values(type)) memcpy(value.bytes, o.value.bytes, sizeof value.bytes);
}

nc_attribute& nc_attribute::operator=(const nc_attribute& o) {
    if (this == &o) return *this;
    // After the swaps, copy holds the old name and value and frees them on return. type has to be
    // swapped along with value, because the destructor goes by it to decide whether value.text is
    // to be freed.
    nc_attribute copy(o);
    std::swap(name, copy.name);
    std::swap(type, copy.type);
    std::swap(count, copy.count);
    std::swap(value, copy.value);
    return *this;
}

nc_attribute::~nc_attribute() {
    free(name);
    if (type == 2 || type == 12) free(value.text);
}

void nc_attribute::set_name(const char* text) {
    char* n = copy_text(text);
    free(name);
    name = n;
}

const void* nc_attribute::get_attribute_value_address() const {
    if (type == 2 || type == 12) return value.text;
    if (nc_type_has_values(type)) return value.bytes;
    return nullptr;
}

// Gives the first element: the text "A" yields 65. Type 12 yields 0.
double nc_attribute::get_attribute_value_as_double() const {
    if (type == 2) return value.text ? double(static_cast<signed char>(value.text[0])) : 0.0;
    return value_of(type, value.bytes, 0, false);
}

nc_variable::nc_variable() : name(nullptr), type(0), ndims(0), natts(0), block(nullptr) {
    memset(dimids, 0, sizeof dimids);
}

nc_variable::nc_variable(const nc_variable& o)
    : name(copy_text(o.name)),
      type(o.type),
      ndims(o.ndims),
      natts(o.natts),
      attributes(o.attributes),
      block(o.block ? o.block->acquire() : nullptr) {
    memcpy(dimids, o.dimids, sizeof dimids);
}

nc_variable& nc_variable::operator=(const nc_variable& o) {
    if (this == &o) return *this;
    set_name(o.name);
    data_smartPtr<unsigned char>* shared = o.block ? o.block->acquire() : nullptr;
    data_smartPtr<unsigned char>::release(block);
    block = shared;
    type = o.type;
    ndims = o.ndims;
    memcpy(dimids, o.dimids, sizeof dimids);
    natts = o.natts;
    attributes = o.attributes;
    return *this;
}

nc_variable::~nc_variable() {
    free(name);
    data_smartPtr<unsigned char>::release(block);
}

void nc_variable::set_name(const char* text) {
    char* n = copy_text(text);
    free(name);
    name = n;
}

void nc_variable::delete_var_values() {
    data_smartPtr<unsigned char>::release(block);
    block = nullptr;
}

// Takes over values, which must come from malloc: they are freed here when the type has no values
// or no block can be made. The caller must not free them afterwards.
void nc_variable::set_var_values(void* values) {
    delete_var_values();
    if (!nc_type_has_values(type)) {
        free(values);
        return;
    }
    block = data_smartPtr<unsigned char>::create(static_cast<unsigned char*>(values));
    if (!block) free(values);
}

void* nc_variable::get_var_value_address() const {
    return nc_type_has_values(type) && block ? block->values : nullptr;
}

// i is not checked against the dimensions. A variable without values gives 0.0.
double nc_variable::get_var_value_as_double(int64_t i) const {
    const void* p = get_var_value_address();
    return p ? value_of(type, p, i, true) : 0.0;
}

// Returns the first match and passes over attributes without a name. The pointer leads into the
// attributes list, so it is good until that list changes.
const nc_attribute* nc_variable::find_attribute(const char* n, bool ignore_case) const {
    for (const nc_attribute& a : attributes)
        if (a.name && (ignore_case ? strcasecmp(a.name, n) : strcmp(a.name, n)) == 0) return &a;
    return nullptr;
}

void nc_dataset::clear() {
    time_dimid = -1;
    ndims = ngatts = nvars = 0;
    dims.clear();
    gatts.clear();
    vars.clear();
}

// Type 2 gives 0 here, unlike in the variable's getter, which returns the character's code.
double get_value_as_double(int type, const void* values, int64_t i) {
    return values ? value_of(type, values, i, false) : 0.0;
}

// Copies one value of type 4, 5 or 6, and the caller keeps the original. With another type, v gets
// its name and type but no values.
void create_scaler_nc_variable(nc_variable* v, const char* name, void* value, int type) {
    *v = nc_variable();
    v->set_name(name);
    v->type = type;
    const int size = (type == 4 || type == 5) ? 4 : type == 6 ? 8 : 0;
    if (!size || !value) return;
    void* copy = malloc(size_t(size));
    if (!copy) return;
    memcpy(copy, value, size_t(size));
    v->set_var_values(copy);
}

// Copies as many elements as the product of the dimension lengths: lengths 3 and 4 with type 5
// make 12 elements, 48 bytes. With ndims 0 the product stays 1, a single value.
void create_array_nc_variable(nc_variable* v, const char* name, void* values, int type, int ndims,
                              int* dimids, const std::vector<nc_dimension>& dims) {
    *v = nc_variable();
    v->set_name(name);
    v->type = type;
    v->ndims = ndims < 0 ? 0 : ndims > 1024 ? 1024 : ndims;
    uint64_t n = 1;
    for (int i = 0; i < v->ndims; ++i) {
        v->dimids[i] = dimids[i];
        // An id outside dims turns the product into 0, so the variable keeps its dimension ids but
        // gets no values.
        n *= (dimids[i] >= 0 && size_t(dimids[i]) < dims.size()) ? dims[size_t(dimids[i])].length
                                                                 : 0;
    }
    const int size = (type == 3 || type == 8) ? 2 : type == 5 ? 4 : type == 6 ? 8 : 0;
    // The division keeps the byte count handed to malloc from wrapping around.
    if (!size || !values || n == 0 || n > SIZE_MAX / size_t(size)) return;
    void* copy = malloc(size_t(n) * size_t(size));
    if (!copy) return;
    memcpy(copy, values, size_t(n) * size_t(size));
    v->set_var_values(copy);
}
