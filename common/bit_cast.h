// BitCast: std::bit_cast where the standard library has it, else the same
// copy of the object's bytes through memcpy (the C++ library of the
// WebAssembly build of the page's core lacks std::bit_cast).
#pragma once

#include <bit>
#include <cstring>
#include <type_traits>

template <typename To, typename From>
To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
#endif
}
