/*
 * Checks the platform's DES-CBC, Base64 and MD5 functions against fixed texts with known results,
 * and checks that bad input is refused with the right error. Encryption and decoding return a
 * result with ok, data and error, so the tests assert ok before they use the data. Hex and Unhex
 * turn raw bytes into readable digits and back for the expected values.
 */
#include "platform/crypto.h"

#include <gtest/gtest.h>

namespace {

// The loop variable is unsigned so that a byte such as 0xe5 gives the indexes 14 and 5; a signed
// char could shift to a negative index.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Takes two digits a time, so the 16 digits of a key give the 8 bytes DES needs. The input must
// have an even number of hex digits.
std::string Unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

TEST(Crypto, DesCbcMatchesThePublishedExampleAndPadsAWholeBlock) {
    // The CBC example of the DES modes of operation standard, 24 bytes of text.
    auto result = platform::DesCbcEncrypt("Now is the time for all ", Unhex("0123456789abcdef"),
                                          Unhex("1234567890abcdef"));
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.data.size(), 32u); // PKCS#7 adds a full block to a text that ends on a boundary
    // The published result covers the 24 bytes of text; the last 8 bytes are the padding block and
    // are left out of the comparison.
    EXPECT_EQ(Hex(result.data.substr(0, 24)), "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6");
    auto back = platform::DesCbcDecrypt(result.data, Unhex("0123456789abcdef"), Unhex("1234567890abcdef"));
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.data, "Now is the time for all ");
}

TEST(Crypto, EncipheredPreferencesTextMatchesAnIndependentTool) {
    // openssl enc -des-cbc -K <Qv7rABCD> -iv <Qv7rABCD> -a
    auto result = platform::DesCbcEncrypt("a : 1 : System.Int32", "Qv7rABCD", "Qv7rABCD");
    ASSERT_TRUE(result.ok);
    // The 20-byte text is padded with 4 bytes to 24, which Base64 turns into 32 characters without
    // any "=".
    EXPECT_EQ(platform::Base64Encode(result.data), "V0C/iv4oR2y12a/i1zz5T/TlINjFKZc5");
}

TEST(Crypto, DecipherFailuresNameTheReason) {
    const std::string key = "Qv7rABCD";
    struct Case {
        std::string cipher;
        std::string key;
        const char* error;
    } cases[] = {
        {"1234567", key, platform::crypto_errors::kLength},
        {"", key, platform::crypto_errors::kLength},
        {"12345678", "short", platform::crypto_errors::kKeySize},
        {platform::DesCbcEncrypt("hello", key, key).data, "Qv7rWXYZ", platform::crypto_errors::kPadding},
    };
    for (const auto& c : cases) {
        // The key doubles as the initialization vector, so in the "short" case both have the wrong
        // size, and the key size error is the one expected.
        auto result = platform::DesCbcDecrypt(c.cipher, c.key, c.key);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, c.error);
    }
    // A key made of parity bits only is one of the four weak DES keys, for which enciphering twice
    // gives the plain text back.
    auto weak = platform::DesCbcEncrypt("x", Unhex("0101010101010101"), key);
    EXPECT_FALSE(weak.ok);
    EXPECT_EQ(weak.error, platform::crypto_errors::kWeakKey);
}

TEST(Crypto, Base64RoundTripsAndRejectsDamage) {
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(platform::Base64Encode(c.plain), c.encoded);
        auto back = platform::Base64Decode(c.encoded);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.data, c.plain);
    }
    EXPECT_EQ(platform::Base64Decode("Zm9v\r\nYmFy\n").data, "foobar");
    // In order: a length that is not a multiple of four, a character outside the alphabet, too
    // much padding, data after padding, and padding before data.
    for (const char* bad : {"Zm9", "Zm9v!mFy", "Z===", "Zg==Zg==", "=Zg="}) {
        auto result = platform::Base64Decode(bad);
        EXPECT_FALSE(result.ok) << bad;
        EXPECT_EQ(result.error, platform::crypto_errors::kBase64);
    }
}

TEST(Crypto, Md5HexOfKnownTexts) {
    EXPECT_EQ(platform::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(platform::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(platform::Md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
}

} // namespace
