#ifndef TALVIX_UTIL_MCIPHER_H
#define TALVIX_UTIL_MCIPHER_H

#include <string>

// Repeating-key XOR, in place; the same operation enciphers and deciphers.
// The data is returned; null (data unchanged) for an empty key with data to change.
const char* encrypt(char* data, unsigned long length, const char* key, unsigned long keyLength);
const char* decrypt(char* data, unsigned long length, const char* key, unsigned long keyLength);
// String forms: data is changed in place and a copy returned.
std::string encrypt(std::string& data, const std::string& key);
std::string decrypt(std::string& data, const std::string& key);

// Key of the enciphered shader effect files: a setting whose default is
// mDefaultShaderFileKey() (10 characters).
const char* mDefaultShaderFileKey();
const std::string& mShaderFileKey();
void mSetShaderFileKey(const std::string& key);  // an empty key restores the default

#endif
