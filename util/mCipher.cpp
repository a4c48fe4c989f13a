/*
 * Applies a repeating-key XOR to buffers in place and holds the current shader file key. XOR
 * undoes itself, so encrypt and decrypt run the same loop and either reverses the other under the
 * same key. The ciphers take their key as an argument and do not consult the stored one.
 */
#include "util/mCipher.h"

namespace {

const char* const kDefaultShaderFileKey = "tvx-gl32-k";

std::string& shaderFileKey() {
    static std::string key = kDefaultShaderFileKey;
    return key;
}

const char* xorInPlace(char* data, unsigned long length, const char* key, unsigned long keyLength) {
    // Comes before the pointer checks, so an empty buffer succeeds even with a null key.
    if (length == 0) return data;
    if (!data || !key || keyLength == 0) return nullptr;
    for (unsigned long i = 0; i < length; i++)
        data[i] = static_cast<char>(data[i] ^ key[i % keyLength]);
    return data;
}

}  // namespace

const char* encrypt(char* data, unsigned long length, const char* key, unsigned long keyLength) {
    return xorInPlace(data, length, key, keyLength);
}

const char* decrypt(char* data, unsigned long length, const char* key, unsigned long keyLength) {
    return xorInPlace(data, length, key, keyLength);
}

std::string encrypt(std::string& data, const std::string& key) {
    if (!data.empty()) xorInPlace(&data[0], data.size(), key.data(), key.size());
    return data;
}

std::string decrypt(std::string& data, const std::string& key) { return encrypt(data, key); }

const char* mDefaultShaderFileKey() { return kDefaultShaderFileKey; }

// Refers to the live string, so a later mSetShaderFileKey changes what the holder reads.
const std::string& mShaderFileKey() { return shaderFileKey(); }

void mSetShaderFileKey(const std::string& key) {
    shaderFileKey() = key.empty() ? std::string(kDefaultShaderFileKey) : key;
}
