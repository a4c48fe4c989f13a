/*
 * Decodes a GRIB file twice, with ecCodes and with the project's decoder, into the same list of
 * fields so that tests can compare them index by index. Both walks stop at max_fields and give an
 * empty list when the file does not open. The rest finds sample files, runs shell commands and
 * keeps one scratch directory for the process.
 */
#include "grib2_oracle_support.h"

#include <eccodes.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "data/grib2/grib2_getters.h"
#include "data/grib2/grib2_message.h"
#include "data/grib2/grib2_unpack.h"

std::vector<DecodedField> eccodes_fields(const std::string& path, size_t max_fields) {
    std::vector<DecodedField> out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    // With multi-field support on, ecCodes returns each field of a message as its own handle. The
    // setting belongs to the default context, so it is switched off again before returning.
    codes_grib_multi_support_on(nullptr);
    int err = 0;
    while (out.size() < max_fields) {
        codes_handle* h = codes_handle_new_from_file(nullptr, f, PRODUCT_GRIB, &err);
        if (!h) break;
        long edition = 0;
        codes_get_long(h, "edition", &edition);
        if (edition == 2) {
            // Must be set before the values are read, because ecCodes fills masked points with
            // this number.
            codes_set_double(h, "missingValue", 9.999e20);
            size_t n = 0;
            codes_get_size(h, "values", &n);
            DecodedField field;
            field.values.resize(n);
            codes_get_double_array(h, "values", field.values.data(), &n);
            codes_get_long(h, "bitsPerValue", &field.packing_bits);
            out.push_back(std::move(field));
        }
        codes_handle_delete(h);
    }
    codes_grib_multi_support_off(nullptr);
    fclose(f);
    return out;
}

std::vector<DecodedField> our_fields(const std::string& path, size_t max_fields) {
    std::vector<DecodedField> out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    long pos = 0, len = 0;
    int fields = 0;
    while (out.size() < max_fields && grib2::rd_grib2_msg(f, &pos, &len, &fields)) {
        grib2::Sections sec = {};
        for (int i = 0; i < fields && out.size() < max_fields; i++) {
            // The first field starts the parse of a message; later ones continue from the state
            // left in sec, which is why a failed parse ends this message.
            int bad = i == 0 ? grib2::parse_1st_msg(sec) : grib2::parse_next_msg(sec);
            DecodedField field;
            if (!bad) {
                std::vector<float> v(grib2::GB2_Sec3_npts(sec));
                if (grib2::unpk_grib(sec, v.data()) == 0) field.values.assign(v.begin(), v.end());
            }
            out.push_back(std::move(field));
            if (bad) break;
        }
        pos += len;
    }
    fclose(f);
    return out;
}

std::string grib_doc_file(const std::string& name) {
    std::string path = "/usr/share/doc/python-grib-doc/examples/" + name;
    return access(path.c_str(), R_OK) == 0 ? path : std::string();
}

bool run_tool(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string scratch_dir() {
    static std::string dir;
    if (dir.empty()) {
        // mkdtemp writes the chosen name into its argument, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/talvix_grib2_XXXXXX";
        dir = mkdtemp(pattern);
    }
    return dir;
}
