#pragma once
// CRUST_TEST_ADDRESS_SANITIZER is defined when this program is built with
// AddressSanitizer (the sanitizer build), by GCC or by Clang.
#if defined(__SANITIZE_ADDRESS__)
#define CRUST_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CRUST_TEST_ADDRESS_SANITIZER 1
#endif
#endif
