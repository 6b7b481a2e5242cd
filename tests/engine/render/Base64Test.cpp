/*
 * Checks Base64 encoding and decoding with known vectors, round trips over all byte values and
 * malformed text. Decoding gives a result that tests false on failure, so the tests assert it
 * before dereferencing.
 */
#include "engine/core/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Base64;

namespace {

std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(Base64, KnownVectors) {
    // The test vectors of RFC 4648, section 10.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, encoded] : cases) {
        EXPECT_EQ(Base64::Encode(std::string_view(plain)), encoded);
        auto decoded = Base64::Decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(AsText(*decoded), plain);
    }
}

TEST(Base64, RoundTripsEveryByteValueAndUsesBothHighSymbols) {
    std::vector<std::uint8_t> bytes;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.push_back(static_cast<std::uint8_t>(b + round));
    // Three rounds of 256 make 768 bytes, a multiple of 3, so the lengths 768, 767 and 766 cover
    // no padding, one "=" and two.
    for (std::size_t n : {bytes.size(), bytes.size() - 1, bytes.size() - 2}) {
        std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + n);
        std::string text = Base64::Encode(part);
        EXPECT_EQ(text.size() % 4, 0u);
        auto back = Base64::Decode(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, part);
    }
    // The bits split into 62, 63 and 60, which are "+", "/" and "8".
    EXPECT_EQ(Base64::Encode(std::vector<std::uint8_t>{0xFB, 0xFF}), "+/8=");
}

TEST(Base64, SkipsLineBreaksOnly) {
    auto decoded = Base64::Decode("Zm9v\r\nYmFy\n");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(AsText(*decoded), "foobar");
    EXPECT_FALSE(Base64::Decode("Zm9v YmFy"));
    EXPECT_FALSE(Base64::Decode("Zm9v\tYmFy"));
}

TEST(Base64, RejectsInvalidText) {
    // Covers missing or excess padding, data after padding, and "-" and "_" from the URL-safe
    // alphabet.
    for (const char* bad : {"Zg", "Zg=", "Zm9", "Z===", "====", "Zg==Zg==", "Zm=v", "Zg=a", "Zm9v!", "Zm9-",
                            "Zm9_", "Zm9vY", "Zg==="}) {
        EXPECT_FALSE(Base64::Decode(bad)) << bad;
    }
}
