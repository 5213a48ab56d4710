// An exported text handed on in pieces of about 64 KiB as it is written,
// so that a large one (the GraphML of a dense map is 3 MB) is never whole
// in memory: each page of a text built whole is touched once, at a cost
// close to that of writing it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "exchange/line_text.h"

namespace nodetools {

class TextPieces {
 public:
  using Take = std::function<void(std::string_view piece)>;

  explicit TextPieces(Take take) : take_(std::move(take)) { text_.reserve(PIECE + LineText::CAPACITY); }

  void Append(std::string_view text) {
    text_.append(text);
    if (text_.size() >= PIECE) Hand();
  }
  void Append(const LineText& line) { Append(line.View()); }
  // Hands on what is left: the end of the text.
  void Finish() { Hand(); }

 private:
  static constexpr std::size_t PIECE = std::size_t{64} << 10;

  void Hand() {
    if (!text_.empty()) take_(text_);
    text_.clear();
  }

  Take take_;
  std::string text_;
};

// The whole text a writer hands on in pieces, as one string.
template <typename Write>
std::string WholeText(Write write) {
  std::string whole;
  TextPieces pieces([&](std::string_view piece) { whole.append(piece); });
  write(pieces);
  pieces.Finish();
  return whole;
}

}  // namespace nodetools
