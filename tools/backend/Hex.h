#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace backend {

// Lowercase hexadecimal text of bytes, and back; false for text that is not whole byte pairs.
std::string ToHex(const unsigned char* data, std::size_t size);
bool FromHex(std::string_view hex, std::vector<unsigned char>& out);

} // namespace backend
