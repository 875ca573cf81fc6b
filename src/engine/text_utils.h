// Character-wise helpers for UTF-8 texts taken from the boxes.
#pragma once

#include <cstddef>
#include <string_view>

namespace kresmar {

// The first `count` characters (code points) of a UTF-8 text, or the whole
// text when it is shorter. Malformed bytes count as one character each.
std::string_view Utf8Prefix(std::string_view text, std::size_t count);

}  // namespace kresmar
