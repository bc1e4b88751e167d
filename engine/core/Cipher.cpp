#include "engine/core/Cipher.h"

#include <nettle/base64.h>
#include <nettle/des.h>

namespace Engine {

namespace {
des_ctx MakeKey(std::string_view key) {
    if (key.size() != DES_KEY_SIZE) throw CipherError("the DES key must be 8 bytes");
    des_ctx ctx;
    // des_set_key reports weak keys by returning 0; the schedule is still usable, and a stored
    // value must decrypt with whatever key wrote it, so weak keys are accepted.
    des_set_key(&ctx, reinterpret_cast<const uint8_t*>(key.data()));
    return ctx;
}
}  // namespace

Bytes DesEcbEncrypt(const Bytes& plain, std::string_view key) {
    des_ctx ctx = MakeKey(key);
    const size_t pad = DES_BLOCK_SIZE - plain.size() % DES_BLOCK_SIZE;
    Bytes padded = plain;
    padded.insert(padded.end(), pad, static_cast<uint8_t>(pad));
    Bytes out(padded.size());
    des_encrypt(&ctx, padded.size(), out.data(), padded.data());  // ECB: each block on its own
    return out;
}

Bytes DesEcbDecrypt(const Bytes& cipher, std::string_view key) {
    des_ctx ctx = MakeKey(key);
    if (cipher.empty() || cipher.size() % DES_BLOCK_SIZE != 0)
        throw CipherError("the cipher text is not a whole number of DES blocks");
    Bytes out(cipher.size());
    des_decrypt(&ctx, cipher.size(), out.data(), cipher.data());
    const uint8_t pad = out.back();
    if (pad == 0 || pad > DES_BLOCK_SIZE) throw CipherError("padding is invalid and cannot be removed");
    for (size_t i = out.size() - pad; i < out.size(); ++i)
        if (out[i] != pad) throw CipherError("padding is invalid and cannot be removed");
    out.resize(out.size() - pad);
    return out;
}

std::string Base64Encode(const Bytes& data) {
    std::string out(BASE64_ENCODE_RAW_LENGTH(data.size()), '\0');
    base64_encode_raw(reinterpret_cast<char*>(out.data()), data.size(), data.data());
    return out;
}

Bytes Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) throw CipherError("the input is not a valid Base64 text (length)");
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                           c == '/';
        if (c == '=') {
            if (i + 2 < text.size()) throw CipherError("the input is not a valid Base64 text (padding)");
            ++padding;
        } else if (!alpha || padding > 0) {
            throw CipherError("the input is not a valid Base64 text");
        }
    }
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    Bytes out(BASE64_DECODE_LENGTH(text.size()) + 1);
    size_t length = out.size();
    if (!base64_decode_update(&ctx, &length, out.data(), text.size(), text.data()) || !base64_decode_final(&ctx))
        throw CipherError("the input is not a valid Base64 text");
    out.resize(length);
    return out;
}

}  // namespace Engine
