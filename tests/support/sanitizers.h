// Whether the test is built with AddressSanitizer (gcc or clang), for the
// tests that limit the address space: the sanitizer's shadow memory and
// allocator need more of it than such a limit leaves, and it stops the
// program where a plain build returns null.
// KRESMAR_TEST_ASAN is 1 or 0, for code left out of such a build;
// test::kAddressSanitizer the same, for a test that skips itself.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KRESMAR_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRESMAR_TEST_ASAN 1
#endif
#endif
#ifndef KRESMAR_TEST_ASAN
#define KRESMAR_TEST_ASAN 0
#endif

namespace kresmar::test {

inline constexpr bool kAddressSanitizer = KRESMAR_TEST_ASAN != 0;

}  // namespace kresmar::test
