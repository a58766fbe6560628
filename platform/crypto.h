#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Outcome of a cipher or codec step: the bytes on success, otherwise the reason (for the log).
struct CryptoResult {
    bool ok = false;
    std::string data;  // bytes held in a string
    std::string error; // why it failed, empty on success
};

// DES in CBC mode with PKCS#7 padding. `key` and `iv` must be eight bytes each.
CryptoResult DesCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv);
// Fails on a cipher text that is not a whole number of blocks or whose padding is wrong.
CryptoResult DesCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv);

// Standard Base64 with "=" padding, no line breaks.
std::string Base64Encode(std::string_view bytes);
// Whitespace in the text is skipped; any other character outside the alphabet, or a bad end, fails.
CryptoResult Base64Decode(std::string_view text);

// MD5 digest of the bytes as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);

namespace crypto_errors {
inline constexpr const char* kKeySize = "Specified key is not a valid size for this algorithm.";
inline constexpr const char* kIvSize =
    "Specified initialization vector (IV) does not match the block size for this algorithm.";
inline constexpr const char* kWeakKey = "Specified key is a known weak key for 'DES' and cannot be used.";
inline constexpr const char* kLength = "Length of the data to decrypt is invalid.";
inline constexpr const char* kPadding = "Padding is invalid and cannot be removed.";
inline constexpr const char* kBase64 = "The input is not a valid Base-64 string.";
} // namespace crypto_errors

} // namespace platform
