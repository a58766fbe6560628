/*
 * Wraps Nettle's DES-CBC, Base64 and MD5 in functions that take and return bytes held in strings.
 * Both cipher directions start with PrepareKey, which turns a bad key or IV into a reason, and
 * work on a copy of the IV. Decryption and Base64 decoding check the shape of their input first,
 * and every failure comes back through Fail with no data.
 */
#include "platform/crypto.h"

#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/md5.h>

#include <vector>

namespace platform {
namespace {

const uint8_t* Bytes(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Nettle's CBC helpers take a generic block function.
void EncryptBlock(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
    des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}
void DecryptBlock(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
    des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

CryptoResult Fail(const char* why) { return {.ok = false, .data = {}, .error = why}; }

// Sets up the key; nullptr names the reason when the key can't be used.
const char* PrepareKey(des_ctx& ctx, std::string_view key, std::string_view iv) {
    // The sizes must be checked before des_set_key, which reads eight bytes from the key whatever
    // its length.
    if (key.size() != DES_KEY_SIZE) return crypto_errors::kKeySize;
    if (iv.size() != DES_BLOCK_SIZE) return crypto_errors::kIvSize;
    // des_set_key answers 0 for the weak keys, which other DES implementations refuse as well.
    if (des_set_key(&ctx, Bytes(key)) == 0) return crypto_errors::kWeakKey;
    return nullptr;
}

} // namespace

CryptoResult DesCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv) {
    des_ctx ctx;
    if (const char* why = PrepareKey(ctx, key, iv)) return Fail(why);
    // PKCS#7 always pads, a whole block when the text already ends on a block boundary.
    size_t pad = DES_BLOCK_SIZE - plain.size() % DES_BLOCK_SIZE;
    std::vector<uint8_t> buffer(plain.begin(), plain.end());
    // Each added byte holds the pad length: 5 bytes of text get three bytes of value 3, and 8
    // bytes get eight of value 8.
    buffer.insert(buffer.end(), pad, static_cast<uint8_t>(pad));
    uint8_t chain[DES_BLOCK_SIZE];
    // cbc_encrypt overwrites its IV with the last cipher block, so it needs a writable copy.
    std::copy(iv.begin(), iv.end(), chain);
    std::string out(buffer.size(), '\0');
    cbc_encrypt(&ctx, EncryptBlock, DES_BLOCK_SIZE, chain, buffer.size(), reinterpret_cast<uint8_t*>(out.data()),
                buffer.data());
    return {.ok = true, .data = std::move(out), .error = {}};
}

CryptoResult DesCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv) {
    des_ctx ctx;
    if (const char* why = PrepareKey(ctx, key, iv)) return Fail(why);
    // Empty input cannot be valid, since padding makes even an empty text one block long. The test
    // also keeps out.back() below from reading an empty string.
    if (cipher.empty() || cipher.size() % DES_BLOCK_SIZE != 0) return Fail(crypto_errors::kLength);
    uint8_t chain[DES_BLOCK_SIZE];
    std::copy(iv.begin(), iv.end(), chain);
    std::string out(cipher.size(), '\0');
    cbc_decrypt(&ctx, DecryptBlock, DES_BLOCK_SIZE, chain, cipher.size(), reinterpret_cast<uint8_t*>(out.data()),
                Bytes(cipher));
    auto pad = static_cast<uint8_t>(out.back());
    // The range check must come before the loop, because a pad larger than the output would wrap
    // the unsigned start index.
    if (pad == 0 || pad > DES_BLOCK_SIZE) return Fail(crypto_errors::kPadding);
    // Each pad byte has to match, not just the last: an ending of 2, 3, 3 with pad 3 is refused.
    for (size_t i = out.size() - pad; i < out.size(); ++i)
        if (static_cast<uint8_t>(out[i]) != pad) return Fail(crypto_errors::kPadding);
    out.resize(out.size() - pad);
    return {.ok = true, .data = std::move(out), .error = {}};
}

std::string Base64Encode(std::string_view bytes) {
    // Rounds up to whole groups: 4 bytes need 8 characters.
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(out.data(), bytes.size(), Bytes(bytes));
    return out;
}

CryptoResult Base64Decode(std::string_view text) {
    // Nettle skips whitespace itself, but is lax about where "=" may stand; check the shape first.
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact.push_back(c);
    if (compact.size() % 4 != 0) return Fail(crypto_errors::kBase64);
    size_t firstPad = compact.find('=');
    // "=" may fill only the last one or two places. "QQ==" has its first one at 2, and 2 + 2 is
    // not below 4, so it passes; "Q===" gives 1 + 2 below 4 and fails.
    if (firstPad != std::string::npos &&
        (firstPad + 2 < compact.size() || compact.find_first_not_of('=', firstPad) != std::string::npos))
        return Fail(crypto_errors::kBase64);
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    // This is an upper bound. "QQ==" reserves 3 bytes but yields 1, so the string is cut to the
    // decoded length afterwards.
    std::string out(BASE64_DECODE_LENGTH(compact.size()), '\0');
    size_t length = out.size();
    if (!base64_decode_update(&ctx, &length, reinterpret_cast<uint8_t*>(out.data()), compact.size(), compact.data()) ||
        !base64_decode_final(&ctx))
        return Fail(crypto_errors::kBase64);
    out.resize(length);
    return {.ok = true, .data = std::move(out), .error = {}};
}

std::string Md5Hex(std::string_view bytes) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, bytes.size(), Bytes(bytes));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, MD5_DIGEST_SIZE, digest);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (uint8_t b : digest) {
        // The high half goes first and zeros are kept, so byte 10 becomes "0a".
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}

} // namespace platform
