#pragma once
// DES in ECB mode with PKCS#7 padding, and standard Base64 (with padding, no line breaks).
// Failures are reported as CipherError.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Bytes = std::vector<uint8_t>;

/// @param key  exactly 8 bytes
Bytes DesEcbEncrypt(const Bytes& plain, std::string_view key);
/// Throws when the key is not 8 bytes, the input is not whole blocks, or the padding is wrong.
Bytes DesEcbDecrypt(const Bytes& cipher, std::string_view key);

std::string Base64Encode(const Bytes& data);
/// Throws on characters outside the alphabet or a wrong length or padding.
Bytes Base64Decode(std::string_view text);

}  // namespace Engine
