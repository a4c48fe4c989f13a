// ".tf" files of the resource directory and the stock transfer functions.
#include "util/mTransferFunctionFile.h"

#include "util/mColor.h"
#include "util/mResource.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <locale>
#include <string>

mTransferFunction stockTransferFunctions[TRANSFERFUNCTION_COUNT];

namespace {

// Indexed by enumTRANSFERFUNCTION, so the order must match the enum's values.
const char* const kStockFiles[TRANSFERFUNCTION_COUNT] = {"default.tf", "reversed.tf", "white.tf"};
// Below the 35 characters that setName keeps, so a name accepted from a file is never cut.
const size_t kMaxNameLength = 31;

int invalid(const char* path, const char* what) {
    fprintf(stderr, "read_transfer_function(): %s in %s\n", what, path);
    return -1;
}

// The lookups search by halving and need ascending x. The sort is stable because two points at one
// position form a step: the first in the file ends the left ramp, the second starts the right one.
void sortByPosition(mTransferFunction* tf) {
    std::stable_sort(
        tf->opacityControlPoints.begin(), tf->opacityControlPoints.end(),
        [](const mOpacityControlPoint& a, const mOpacityControlPoint& b) { return a.x < b.x; });
    std::stable_sort(
        tf->colorControlPoints.begin(), tf->colorControlPoints.end(),
        [](const mColorControlPoint& a, const mColorControlPoint& b) { return a.x < b.x; });
}

}  // namespace

// Reads header, id and name, opacity points, then colour points. A failure part way leaves what
// was read so far in tf, so a caller that needs all or nothing should pass a temporary.
int read_transfer_function_file(const char* path, mTransferFunction* tf) {
    if (!path || !tf) return -1;
    std::ifstream in(path);
    if (!in) {
        fprintf(stderr, "read_transfer_function(): Fail to open file %s.\n", path);
        return -1;
    }
    // Keeps "0.5" readable whatever the global locale uses as its decimal sign.
    in.imbue(std::locale::classic());
    std::string word;
    int id = 0;
    std::string name;
    if (!(in >> word) || word != "TransferFunction")
        return invalid(path, "no \"TransferFunction\" header");
    if (!(in >> id >> name) || name.size() > kMaxNameLength) return invalid(path, "bad id or name");
    tf->id = id;
    tf->setName(name.c_str());

    long n = 0;
    if (!(in >> word) || word != "OpacityMap" || !(in >> n))
        return invalid(path, "no \"OpacityMap\"");
    for (long i = 0; i < n; i++) {
        mOpacityControlPoint p = {0, 0, 0};
        if (!(in >> p.x >> p.opacity)) {
            // Points have already been appended, so this exit has to restore the ascending order
            // too.
            sortByPosition(tf);
            return invalid(path, "bad opacity point");
        }
        tf->opacityControlPoints.push_back(p);
    }

    std::string space;
    if (!(in >> word) || word != "ColorMap" || !(in >> n)) {
        sortByPosition(tf);
        return invalid(path, "no \"ColorMap\"");
    }
    // Without colour points the colour space word may be missing, and the file still counts as
    // read.
    if (n <= 0) {
        sortByPosition(tf);
        return 0;
    }
    if (!(in >> space)) {
        sortByPosition(tf);
        return invalid(path, "no colour space");
    }
    // Any word other than "RGB" means the three numbers are stored unchanged as hue, saturation
    // and value.
    const bool rgb = space == "RGB";
    for (long i = 0; i < n; i++) {
        float x, a, b, c;
        if (!(in >> x >> a >> b >> c)) {
            sortByPosition(tf);
            return invalid(path, "bad colour point");
        }
        mColorControlPoint p = {x, 0, a, b, c};
        if (rgb) {
            mcolor_rgb2hsv(a, b, c, &p.hue, &p.saturation, &p.value);
            // A negative hue is moved up one turn, for instance -0.1 to 0.9.
            if (p.hue < 0) p.hue = p.saturation > 0 ? p.hue + 1 : 0;  // black has no hue
        }
        tf->colorControlPoints.push_back(p);
    }
    sortByPosition(tf);
    return 0;
}

int read_transfer_function(const char* resourceName, mTransferFunction* tf) {
    char path[260];
    if (!tf || !absoluteBundleResourcePath(resourceName, nullptr, path)) return -1;
    return read_transfer_function_file(path, tf);
}

int load_transfer_function(enumTRANSFERFUNCTION which, mTransferFunction* tf) {
    // An enum variable can hold values outside its list, so the index is checked before use.
    if (which < 0 || which >= TRANSFERFUNCTION_COUNT) return -1;
    return read_transfer_function(kStockFiles[which], tf);
}

int load_transfer_functions() {
    int result = 0;
    for (int i = 0; i < TRANSFERFUNCTION_COUNT; i++) {
        // A fresh object per file keeps partial reads out of the slot, and loading again replaces
        // points instead of adding to them. One failure does not stop the others.
        mTransferFunction tf;
        if (read_transfer_function(kStockFiles[i], &tf) == 0) stockTransferFunctions[i] = tf;
        else result = -1;
    }
    return result;
}
