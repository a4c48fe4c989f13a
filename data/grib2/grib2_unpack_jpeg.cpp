// JPEG 2000 packing (templates 5.40 and 5.40000), decoded with OpenJPEG.
#include <openjpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "data/grib2/grib2_message.h"
#include "data/grib2/grib2_numbers.h"
#include "data/grib2/grib2_unpack.h"
#include "data/grib2/grib2_unpack_support.h"

namespace grib2 {

namespace {

// A read cursor over octets it doesn't own; they must outlive the stream. The three callbacks
// below share it and keep pos within 0..size, so the subtraction size - pos can't wrap.
struct MemoryStream {
    const unsigned char* data;
    OPJ_SIZE_T size;
    OPJ_SIZE_T pos;
};

// Hands over what is left when fewer octets remain than asked for, and -1, OpenJPEG's end mark,
// once nothing remains. With size 10 and pos 8, a request for 4 gives 2 and the next one gives -1.
OPJ_SIZE_T stream_read(void* buffer, OPJ_SIZE_T bytes, void* user) {
    MemoryStream* m = static_cast<MemoryStream*>(user);
    if (m->pos >= m->size) return OPJ_SIZE_T(-1);
    OPJ_SIZE_T n = bytes < m->size - m->pos ? bytes : m->size - m->pos;
    memcpy(buffer, m->data + m->pos, n);
    m->pos += n;
    return n;
}

// Moves by a signed distance clamped to the block and returns the distance really moved: from pos
// 3, a skip of -5 stops at 0 and returns -3.
OPJ_OFF_T stream_skip(OPJ_OFF_T bytes, void* user) {
    MemoryStream* m = static_cast<MemoryStream*>(user);
    if (bytes < 0) {
        OPJ_OFF_T back = OPJ_OFF_T(m->pos) < -bytes ? OPJ_OFF_T(m->pos) : -bytes;
        m->pos -= OPJ_SIZE_T(back);
        return -back;
    }
    OPJ_SIZE_T n = OPJ_SIZE_T(bytes) < m->size - m->pos ? OPJ_SIZE_T(bytes) : m->size - m->pos;
    m->pos += n;
    return OPJ_OFF_T(n);
}

// A seek to size itself is allowed, and the next read then reports the end; a refused seek leaves
// pos as it was.
OPJ_BOOL stream_seek(OPJ_OFF_T to, void* user) {
    MemoryStream* m = static_cast<MemoryStream*>(user);
    if (to < 0 || OPJ_SIZE_T(to) > m->size) return OPJ_FALSE;
    m->pos = OPJ_SIZE_T(to);
    return OPJ_TRUE;
}

// Drops the library's messages; failures reach the user through the return values and
// unpk_jpeg2000's own report.
void quiet(const char*, void*) {}

// 0 or less leaves the choice to decode_threads; a positive count overrides both its size and its
// load test.
int chosen_threads = 0;

// Below this many samples a field has too few code blocks for worker threads to pay for
// their start and hand-over; one thread decodes it.
const uint64_t kThreadedSamples = uint64_t(1) << 19;

// OpenJPEG decodes the code blocks of a tile on its own worker threads: up to four for a
// large field while the machine has as many cores idle, else one.
int decode_threads(uint64_t samples) {
    if (chosen_threads > 0) return chosen_threads;
    if (samples < kThreadedSamples || !opj_has_thread_support()) return 1;
    static const int cores = std::max(1, opj_get_num_cpus());
    const int wanted = std::min(cores, 4);
    double load = 0;
    // With 8 cores, a load of 5 and 4 threads wanted, 9 exceeds 8 and one thread is used. When the
    // load can't be read, this test is passed over.
    if (getloadavg(&load, 1) == 1 && load + wanted > cores) return 1;
    return wanted;
}

// Decodes the code stream; the image (owned by the caller) or null.
opj_image_t* decode(const unsigned char* data, uint64_t size, uint64_t samples) {
    static const unsigned char jp2_signature[12] = {0,   0,   0,  12, 'j',  'P',
                                                    ' ', ' ', 13, 10, 0x87, 10};
    // A block that starts with the JP2 signature box is a JP2 file; without it the octets are
    // taken as a bare code stream.
    bool jp2 = size >= 12 && memcmp(data, jp2_signature, 12) == 0;
    opj_codec_t* codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    if (!codec) return nullptr;
    opj_set_error_handler(codec, quiet, nullptr);
    opj_set_warning_handler(codec, quiet, nullptr);
    opj_set_info_handler(codec, quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t* image = nullptr;
    MemoryStream memory = {data, OPJ_SIZE_T(size), 0};
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    bool ok = stream && opj_setup_decoder(codec, &parameters);
    const int threads = decode_threads(samples);
    // OpenJPEG accepts a thread count only between decoder setup and the reading of the header.
    if (ok && threads > 1) opj_codec_set_threads(codec, threads);
    if (ok) {
        // The null argument is the free callback: memory lives on this stack frame, so destroying
        // the stream must not release it.
        opj_stream_set_user_data(stream, &memory, nullptr);
        opj_stream_set_user_data_length(stream, size);
        opj_stream_set_read_function(stream, stream_read);
        opj_stream_set_skip_function(stream, stream_skip);
        opj_stream_set_seek_function(stream, stream_seek);
        // The chain stops at its first failure, but opj_read_header may have created the image by
        // then, which is why the failure path below destroys it.
        ok = opj_read_header(stream, codec, &image) && opj_decode(codec, stream, image) &&
             opj_end_decompress(codec, stream);
    }
    if (stream) opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    if (!ok && image) {
        opj_image_destroy(image);
        image = nullptr;
    }
    return image;
}

}  // namespace

void set_jpeg2000_threads(int threads) { chosen_threads = threads; }

int unpk_jpeg2000(unsigned char** sec, float* values, unsigned n) {
    SimpleParams params;
    FieldBitmap bitmap;
    const int started = start_simple_field("jpeg2000", sec, values, n, &params, &bitmap);
    // 0 and 1 are final results (field already complete, or failure reported); only -1 goes on to
    // the packed octets.
    if (started >= 0) return started;
    uint64_t octets;
    const unsigned char* data = data_octets(sec, &octets);
    // An empty data section skips the decoder and ends in the same error as a failed decode.
    opj_image_t* image = octets ? decode(data, octets, bitmap.present) : nullptr;
    if (!image) {
        fatal_error("%s", "jpeg2000 decoding");
        return 1;
    }
    int result = 0;
    if (image->numcomps != 1) {
        fatal_error("%s", "unpk: Found color image.  Grayscale expected");
        result = 1;
    } else {
        const opj_image_comp_t& comp = image->comps[0];
        uint64_t samples = uint64_t(comp.w) * comp.h;
        // Every present point needs exactly one sample; anything else would leave points unset
        // or read beyond the array.
        if (samples != bitmap.present || !comp.data) {
            fatal_error("%s", "jpeg2000 image size does not match the grid");
            result = 1;
        } else {
            // (R + X 2^E) 10^-D rearranged to X a1 + a0. With R = 100, E = 1 and D = 1, a1 is 0.2
            // and a0 is 10, so X = 50 gives 20.
            const double a1 = params.two_e * params.ten_minus_d;
            const double a0 = params.ref * params.ten_minus_d;
            // With a bitmap the values go to the end of the array, where expand_bitmap_in_place
            // expects them; without one k0 is 0.
            uint64_t k0 = n - samples;
            const OPJ_INT32* x = comp.data;
            for (uint64_t i = 0; i < samples; i++) values[k0 + i] = float(double(x[i]) * a1 + a0);
            if (bitmap.bits) expand_bitmap_in_place(values, n, bitmap.bits, k0);
        }
    }
    // Reached from the error branches above as well, so the image is released once whatever the
    // result.
    opj_image_destroy(image);
    return result;
}

}  // namespace grib2
