// Multibyte texts to wide strings through Qt's codecs; the process locale is
// never touched.
#include "util/mSystem.h"

#include <QString>
#include <QTextCodec>

#include <cstdlib>
#include <cstring>

namespace {

bool decodeStrictly(QTextCodec* codec, const char* text, int length, QString& out) {
    if (!codec) return false;
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    out = codec->toUnicode(text, length, &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// GBK byte structure: ASCII, or a lead byte 0x81-0xFE with a trail byte
// 0x40-0xFE other than 0x7F. Qt's codec does not report bad pairs itself.
bool wellFormedGbk(const char* text, int length) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < length; i++) {
        if (p[i] < 0x80) continue;
        if (p[i] == 0x80 || p[i] == 0xFF || i + 1 >= length) return false;
        unsigned char trail = p[++i];
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
    }
    return true;
}

}  // namespace

namespace {

int toWide(const QString& decoded, wchar_t** out) {
    // wchar_t holds UCS-4 here, so the count may be smaller than the UTF-16 length.
    wchar_t* wide = static_cast<wchar_t*>(malloc((decoded.size() + 1) * sizeof(wchar_t)));
    if (!wide) return -1;
    int n = decoded.toWCharArray(wide);
    wide[n] = L'\0';
    *out = wide;
    return n;
}

bool decodeGbk(const char* text, int length, QString& decoded) {
    return wellFormedGbk(text, length) &&
           decodeStrictly(QTextCodec::codecForName("GBK"), text, length, decoded) &&
           !decoded.contains(QChar(QChar::ReplacementCharacter));
}

}  // namespace

int ConvertStringA2W(const char* text, wchar_t** out) {
    if (out) *out = nullptr;
    if (!text || !out) return -1;
    int length = static_cast<int>(strlen(text));
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    // Chinese texts of the data files are GBK; newer ones and ASCII are UTF-8.
    // A GBK text is practically never valid UTF-8, so UTF-8 is tried first.
    QString decoded;
    bool ok = decodeStrictly(utf8, text, length, decoded);
    if (!ok) ok = decodeGbk(text, length, decoded);
    if (!ok) return -1;
    return toWide(decoded, out);
}

int ConvertStringGBK2W(const char* text, wchar_t** out) {
    if (out) *out = nullptr;
    if (!text || !out) return -1;
    int length = static_cast<int>(strlen(text));
    QString decoded;
    bool ok = decodeGbk(text, length, decoded);
    if (!ok) ok = decodeStrictly(QTextCodec::codecForName("UTF-8"), text, length, decoded);
    if (!ok) return -1;
    return toWide(decoded, out);
}
