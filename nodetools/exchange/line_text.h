// One line of an exported text put together in a buffer on the stack and
// appended at once: a dense map's export has tens of thousands of lines,
// and a few small appends each would cost more than their numbers.
// Numbers come out as std::to_chars writes them, with quick paths for
// the values maps are full of (slots, -1, whole and quarter coordinates).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace nodetools {

class LineText {
 public:
  // Room for the longest line any writer puts here (a slot's JSON line, at
  // most about 320 bytes), with some to spare.
  static constexpr std::size_t CAPACITY = 1024;

  void Put(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  void Put(char c) { *at_++ = c; }
  void Integer(int64_t value) { at_ = IntegerText(at_, value); }
  // A finite float's shortest decimal as std::to_chars writes it, which is
  // FormatFloat's text for it.
  void Float(float value) { at_ = FloatText(at_, value); }

  std::string_view View() const { return {text_, static_cast<std::size_t>(at_ - text_)}; }
  void AppendTo(std::string& out) const { out.append(text_, static_cast<std::size_t>(at_ - text_)); }

  // The end of what is written, and a step back to an earlier end.
  char* End() { return at_; }
  void Advance(char* end) { at_ = end; }

  // Whether FloatText writes `value` as its exact decimal (a multiple of a
  // quarter below 2^16 in size), which reads back as the same float.
  static bool WrittenExactly(float value);
  // The digits std::to_chars writes at `at` (room for 24 characters);
  // the end of them.
  static char* IntegerText(char* at, int64_t value);
  // A finite value's text as std::to_chars writes it at `at` (room for 32
  // characters); the end of it.
  static char* FloatText(char* at, float value);

 private:
  char text_[CAPACITY];
  char* at_ = text_;
};

}  // namespace nodetools
