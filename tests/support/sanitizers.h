// Whether the test is built with AddressSanitizer (gcc or clang), for the
// tests that limit the address space: the sanitizer's shadow memory and
// allocator need more of it than such a limit leaves, and it stops the
// program where a plain build returns null.
#pragma once

namespace kresmar::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace kresmar::test
