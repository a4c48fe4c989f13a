// The HDF4 structure check: files written by the HDF4 library and real products pass; files whose
// headers would make the library read past them, divide by 0 or free twice are refused before it
// opens them.
#include <mfhdf.h>
#undef FAIL
#undef SUCCEED

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>

#include "data/hdf4Structure.h"
#include "data/hdf4_data.h"

namespace {

// The process id keeps test programs running at the same time apart. Within one process the same
// name gives the same path, so each test removes its file when done.
std::string temp_path(const std::string& name) {
    return testing::TempDir() + "talvix_hdf4_structure_" + std::to_string(getpid()) + "_" + name;
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_all(const std::string& path, const std::string& bytes) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a caller opens it. Older content under the same path is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A data set with a dimension scale (a dimension vgroup and vdata), a deflated, a chunked and an
// unlimited data set, one never written, and a vgroup and a vdata with attributes of their own.
std::string library_file() {
    const std::string path = temp_path("made.hdf");
    int32 sd = SDstart(path.c_str(), DFACC_CREATE);
    static float32 values[20 * 30];
    // Each value is its own index, so a reader that mixes up chunks or rows shows at once.
    for (int i = 0; i < 20 * 30; ++i) values[i] = float32(i);
    int32 dims[2] = {20, 30}, start[2] = {0, 0};

    int32 scaled = SDcreate(sd, "scaled", DFNT_FLOAT32, 2, dims);
    float32 rows[20];
    for (int i = 0; i < 20; ++i) rows[i] = 0.5f * float32(i);
    // The scale is stored as a data set of its own, which is why the file counts one more than the
    // SDcreate calls here.
    SDsetdimscale(SDgetdimid(scaled, 0), 20, DFNT_FLOAT32, rows);
    SDwritedata(scaled, start, nullptr, dims, values);
    SDendaccess(scaled);

    int32 deflated = SDcreate(sd, "deflated", DFNT_FLOAT32, 2, dims);
    comp_info deflate;
    std::memset(&deflate, 0, sizeof deflate);
    deflate.deflate.level = 6;
    // Compression has to be chosen before the first write, since it decides how the data element
    // is laid out. The same goes for SDsetchunk below.
    SDsetcompress(deflated, COMP_CODE_DEFLATE, &deflate);
    SDwritedata(deflated, start, nullptr, dims, values);
    SDendaccess(deflated);

    int32 chunked = SDcreate(sd, "chunked", DFNT_FLOAT32, 2, dims);
    HDF_CHUNK_DEF chunk;
    std::memset(&chunk, 0, sizeof chunk);
    // Chunks of 10 x 10 over 20 x 30 values make 2 x 3 = 6 chunks of 100 values each.
    chunk.chunk_lengths[0] = chunk.chunk_lengths[1] = 10;
    SDsetchunk(chunked, chunk, HDF_CHUNK);
    SDwritedata(chunked, start, nullptr, dims, values);
    SDendaccess(chunked);

    // Only 3 rows are written along the unlimited dimension, so this set holds 3 * 30 = 90 values
    // and its last index is 89.
    int32 open_dims[2] = {SD_UNLIMITED, 30}, edges[2] = {3, 30};
    int32 unlimited = SDcreate(sd, "unlimited", DFNT_FLOAT32, 2, open_dims);
    SDwritedata(unlimited, start, nullptr, edges, values);
    SDendaccess(unlimited);
    SDendaccess(SDcreate(sd, "empty", DFNT_INT32, 2, dims));
    SDend(sd);

    // The file is opened again through the lower-level interface to add the vgroup and vdata.
    // SDend has to come first, because it writes out the headers and closes the file.
    int32 file = Hopen(path.c_str(), DFACC_RDWR, 0);
    Vstart(file);
    // A ref of -1 asks the library for a new vgroup; VSattach below does the same for a new vdata.
    int32 group = Vattach(file, -1, "w");
    Vsetname(group, "extra");
    int32 three = 3;
    Vsetattr(group, "count", DFNT_INT32, 1, &three);
    int32 table = VSattach(file, -1, "w");
    VSsetname(table, "table");
    // A field has to be defined before VSsetfields can name it, and both must precede the write.
    // With order 2 each record takes two int16 values, so the four values below make two records.
    VSfdefine(table, "pair", DFNT_INT16, 2);
    VSsetfields(table, "pair");
    int16 pairs[4] = {1, 2, 3, 4};
    VSwrite(table, reinterpret_cast<uint8*>(pairs), 2, FULL_INTERLACE);
    VSsetattr(table, _HDF_VDATA, "count", DFNT_INT32, 1, &three);
    Vinsert(group, table);
    // Detaching writes the headers out, so both objects are detached before Vend and Hclose end
    // access to the file.
    VSdetach(table);
    Vdetach(group);
    Vend(file);
    Hclose(file);
    return path;
}

// HDF4 stores numbers with the high byte first. The casts to uint8_t matter where char is signed:
// the bytes 07 AA must give 7 * 256 + 170 = 1962, and AA would otherwise count as negative.
unsigned get16(const std::string& b, size_t at) {
    return unsigned(uint8_t(b[at])) << 8 | uint8_t(b[at + 1]);
}
// Overwrites two bytes in place. Like put32, it never changes the length of the string, so offsets
// found earlier stay valid.
void put16(std::string& b, size_t at, unsigned v) {
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}
void put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i));
}

// The descriptor of a record: where it lies and where its 12 bytes are in the block.
struct Element {
    // All fields are 0 in a default Element, which stands for "none" when a case damages the
    // descriptor blocks rather than a header.
    size_t descriptor = 0, offset = 0, length = 0;
    unsigned ref = 0;
};

// The first element of `tag` that `pick` takes, walking the descriptor blocks.
Element find(const std::string& b, unsigned tag, const std::function<bool(const Element&)>& pick) {
    // The first block follows the 4-byte file signature. A next offset of 0 ends the chain;
    // nothing here stops a loop, so this must be given bytes whose chain is intact.
    for (size_t block = 4; block != 0;) {
        const unsigned count = get16(b, block);
        for (unsigned i = 0; i < count; ++i) {
            // A block begins with a 16-bit count and the 32-bit offset of the next block, 6 bytes
            // in all. In the first block, descriptor 2 is thus at 4 + 6 + 24 = 34.
            const size_t d = block + 6 + 12 * i;
            Element e{d, (get16(b, d + 4) << 16) | get16(b, d + 6),
                      (get16(b, d + 8) << 16) | get16(b, d + 10), get16(b, d + 2)};
            // The length is compared with the file size before pick runs, because pick reads
            // inside the element and an unused descriptor can hold a huge length.
            if (get16(b, d) == tag && e.length < b.size() && pick(e)) return e;
        }
        block = (get16(b, block + 2) << 16) | get16(b, block + 4);
    }
    // This records a failure without leaving the function, so the caller goes on with an Element
    // of zeros.
    ADD_FAILURE() << "no element of tag " << tag;
    return Element();
}

// The first vgroup or vdata header whose version (in its last five bytes) is `mark`, or the first
// other element whose first 16 bits are `mark` (a special element's kind, a number type's
// version and type).
Element header(const std::string& b, unsigned tag, unsigned mark) {
    // Tags 1962 and 1965 are vdata and vgroup headers. Their version has no fixed offset because
    // names of varying length come before it, so it is found from the end.
    const bool vset = tag == 1962 || tag == 1965;
    return find(b, tag, [&](const Element& e) {
        return get16(b, vset ? e.offset + e.length - 5 : e.offset) == mark;
    });
}

// Where a header's extension tag and ref end.
size_t vgroup_extension_end(const std::string& b, const Element& e) {
    // The element count is followed by a 16-bit tag and a 16-bit ref for each element: with two
    // elements the name length is at 2 + 8 = 10. Name and class follow, each after its own 16-bit
    // length.
    size_t at = e.offset + 2 + 4 * get16(b, e.offset);
    at += 2 + get16(b, at);
    at += 2 + get16(b, at);
    return at + 4;
}
size_t vdata_names_at(const std::string& b, const Element& e) {
    // Ten fixed bytes end with the field count, then come four 16-bit numbers per field. With one
    // field the names begin at 10 + 8 = 18.
    return e.offset + 10 + 8 * get16(b, e.offset + 8);
}
size_t vdata_extension_end(const std::string& b, const Element& e) {
    size_t at = vdata_names_at(b, e);
    // Each field name is stored after its length, without a terminator, so the names have to be
    // walked one by one. The vdata's own name and class follow in the same form.
    for (unsigned i = 0, n = get16(b, e.offset + 8); i < n; ++i) at += 2 + get16(b, at);
    at += 2 + get16(b, at);
    at += 2 + get16(b, at);
    return at + 4;
}

// Reads a file that must be refused and returns what was printed to stderr, so that callers can
// compare the exact message. The result is checked with EXPECT because ASSERT cannot be used in a
// function that returns a value.
std::string refused_for(const std::string& path) {
    HDF4_DATA hdf;
    testing::internal::CaptureStderr();
    const int result = read_hdf4(path.c_str(), hdf);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, -1) << path;
    return said;
}

}  // namespace

TEST(Hdf4Structure, FilesTheLibraryWroteAndRealProductsPass) {
    const std::string made = library_file();
    for (const std::string& path :
         {made, std::string("/usr/share/ncarg/data/hdf/avhrr.hdf"),
          std::string("/usr/share/ncarg/data/hdf/MOD04_L2.A2001066.0000.004.2003078090622.he2")}) {
        if (access(path.c_str(), R_OK) != 0) continue;  // libncarg-data not installed
        std::string reason;
        EXPECT_TRUE(hdf4_structure_sound(path.c_str(), reason)) << path << ": " << reason;
    }
    HDF4_DATA hdf;
    ASSERT_EQ(read_hdf4(made.c_str(), hdf), 0);
    EXPECT_EQ(hdf.dataset_count, 6);     // with the dimension scale's
    EXPECT_EQ(hdf.datasets.size(), 5u);  // the empty one is left out
    for (const HDF_DATASET& set : hdf.datasets)
        if (set.rank == 2) {
            // 89 is the last index of the smallest two-dimensional set, the unlimited one with 90
            // values, so it is valid in all of them. The one-dimensional scale has only 20 values
            // and is passed over.
            EXPECT_FLOAT_EQ(set.get_data_element_as_float(89), 89.f) << set.name;
        }
    remove(made.c_str());
}

// The fuzzer's file: a vgroup whose element count, and one whose class length, run past their
// records made SDstart read out of its buffer and crash; the file is also cut short.
TEST(Hdf4Structure, TheFileThatCrashedSdstartIsRefused) {
    const std::string path =
        std::string(TALVIX_SOURCE_DIR) + "/tests/data/fixtures/hdf4_sdstart_crash.hdf";
    // The file is cut short, so a vdata header that would lie beyond its end is what gets
    // reported, not one of the bad counts.
    EXPECT_EQ(refused_for(path), "read_hdf4(): " + path +
                                     ": damaged HDF4 file: element (tag 1962, ref 24) lies "
                                     "outside the file\n");
}

// What the check says: "%" stands for the header ("vdata (ref R)"), "#" for the element's tag
// and ref.
std::string cause(unsigned tag, const Element& e, std::string what) {
    const std::string ref = std::to_string(e.ref);
    // Only the first mark of each kind is replaced. A text with neither, such as those for
    // descriptor blocks, comes back unchanged and its Element is not used.
    size_t at = what.find('%');
    if (at != std::string::npos)
        what.replace(at, 1, (tag == 1965 ? "vgroup (ref " : "vdata (ref ") + ref + ")");
    at = what.find('#');
    if (at != std::string::npos)
        what.replace(at, 1, "(tag " + std::to_string(tag) + ", ref " + ref + ")");
    return what;
}

TEST(Hdf4Structure, DamagedStructuresAreRefusedWithTheirCause) {
    const std::string original = library_file();
    const std::string bytes = read_all(original);
    remove(original.c_str());
    ASSERT_GT(bytes.size(), 100u);
    using Damage = std::function<void(std::string&, const Element&)>;
    const char* past = "the header of % runs past its record";
    const char* fields = "the fields of % do not fit its record size";
    // One kind of damage and the message it must cause. Tag 17086 is the data tag 702 with HDF4's
    // special-element bit 0x4000 set, and mark 5 picks the chunked kind. Raising one chunk length
    // from 10 to 20 there asks for 20 * 10 = 200 values in a chunk sized for 100.
    struct Case {
        const char* name;
        unsigned tag,
            mark;  // of the header damaged (see header()); tag 0 for the descriptor blocks
        Damage damage;
        const char* what;
    } cases[] = {
        {"vgroup element count", 1965, 3,
         [](std::string& b, const Element& e) { put16(b, e.offset, 0x7000); }, past},
        {"vgroup class length", 1965, 3,
         [](std::string& b, const Element& e) {
             // The class length comes right after the name, so the name's own length has to be
             // read to reach it.
             size_t name = e.offset + 2 + 4 * get16(b, e.offset);
             put16(b, name + 2 + get16(b, name), 200);
         },
         past},
        {"vgroup cut before its extension", 1965, 3,
         [](std::string& b, const Element& e) {
             // Only the length in the descriptor shrinks; the bytes stay in the file. The record
             // now ends 2 bytes before the extension does, so its ref is cut off.
             put32(b, e.descriptor + 8, uint32_t(vgroup_extension_end(b, e) - e.offset - 2));
         },
         past},
        {"vgroup attribute count", 1965, 4,
         [](std::string& b, const Element& e) {
             // The largest signed 32-bit count also tests the size arithmetic, since multiplying
             // it by an entry size overflows 32 bits.
             put32(b, vgroup_extension_end(b, e) + 4, 0x7fffffff);
         },
         past},
        {"vdata field count", 1962, 3,
         [](std::string& b, const Element& e) { put16(b, e.offset + 8, 0x7000); }, past},
        {"vdata field name length", 1962, 3,
         [](std::string& b, const Element& e) { put16(b, vdata_names_at(b, e), 300); }, past},
        {"vdata cut right after its extension", 1962, 3,
         [](std::string& b, const Element& e) {
             // The record keeps its extension but loses the version that should follow it.
             put32(b, e.descriptor + 8, uint32_t(vdata_extension_end(b, e) - e.offset));
         },
         past},
        {"vdata attribute count", 1962, 4,
         [](std::string& b, const Element& e) {
             // In a vdata header the attribute count starts 8 bytes after the extension, not 4 as
             // in a vgroup.
             put32(b, vdata_extension_end(b, e) + 8, 0x7fffffff);
         },
         past},
        {"vdata field order beyond the record size", 1962, 3,
         [](std::string& b, const Element& e) {
             // The orders are the last of the four arrays of 16-bit numbers, so they start 6 bytes
             // per field after offset 10.
             put16(b, e.offset + 10 + 6 * get16(b, e.offset + 8), 0x7fff);
         },
         fields},
        {"vdata record size 0", 1962, 3,
         [](std::string& b, const Element& e) { put16(b, e.offset + 6, 0); }, fields},
        {"element past the end", 1962, 3,
         [](std::string& b, const Element& e) { put32(b, e.descriptor + 8, uint32_t(b.size())); },
         "element # lies outside the file"},
        {"chunk lengths beyond the chunk size", 17086, 5,
         [](std::string& b, const Element& e) { put32(b, e.offset + 43, 20); },
         "the chunks of element # hold more values than its chunk size"},
        {"chunk length 0", 17086, 5,
         [](std::string& b, const Element& e) { put32(b, e.offset + 55, 0); },
         "the chunk header of element # gives a rank or a length of 0"},
        {"chunked rank past the record", 17086, 5,
         [](std::string& b, const Element& e) { put32(b, e.offset + 31, 0x7fffffff); },
         "the chunk header of element # runs past its record"},
        {"unknown number type", 106, 0x0105,
         [](std::string& b, const Element& e) { b[e.offset + 1] = 1; },
         "element # gives the unknown number type 1"},
        {"descriptor blocks in a loop", 0, 0,
         [](std::string& b, const Element&) { put32(b, 6, 4); },
         "its descriptor blocks form a loop"},
        {"descriptor block past the end", 0, 0,
         [](std::string& b, const Element&) { put32(b, 6, uint32_t(b.size() - 3)); },
         "a descriptor block lies outside the file"},
    };
    // The last two cases write to offset 6, the next-block offset of the first block at 4. A value
    // of 4 makes that block follow itself, and size - 3 leaves fewer bytes than the 6 a block
    // header needs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = bytes;
        // The header is located before the damage is done: afterwards its length, or the chain
        // that leads to it, may no longer be usable.
        const Element e = c.tag ? header(damaged, c.tag, c.mark) : Element();
        c.damage(damaged, e);
        const std::string path = temp_path("damaged.hdf");
        write_all(path, damaged);
        // The whole message is compared, so a file refused for another reason than the intended
        // one fails too.
        EXPECT_EQ(refused_for(path), "read_hdf4(): " + path +
                                         ": damaged HDF4 file: " + cause(c.tag, e, c.what) + "\n");
        remove(path.c_str());
    }
}
