// The operations of `nodetools edit` applied to a node image, each checked
// against the map first, with the byte rules of docs/edit.md: only the
// fields an operation means to change are written.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "edit/edit_operations.h"
#include "node_image.h"

namespace nodetools {

struct EditOutcome {
  std::optional<std::string> refusal;  // set: the operation was refused and the image is as it was
  std::vector<std::string> notes;      // operations (or halves) that changed nothing
  std::optional<int32_t> added;        // the slot `add` filled
};

EditOutcome ApplyEdit(NodeImage& image, const EditOperation& operation);

// Operation lines with where each comes from: the lines of a text
// ("mends.txt:3") or one operation an argument ("operation 2"). The text is
// kept whole and read line by line, never split into a list of lines.
class EditLines {
 public:
  static EditLines OfText(std::string name, std::string text);
  static EditLines OfArguments(std::vector<std::string> operations);

  // Calls visit(number, line) for each line in order (numbers from 1)
  // until it returns false.
  template <typename Visit>
  void ForEach(Visit visit) const {
    if (!from_text_) {
      for (std::size_t n = 0; n < arguments_.size(); n++) {
        if (!visit(n + 1, std::string_view(arguments_[n]))) return;
      }
      return;
    }
    const std::string_view text = text_;
    std::size_t number = 1;
    for (std::size_t begin = 0; begin < text.size(); number++) {
      const std::size_t end = std::min(text.find('\n', begin), text.size());
      if (!visit(number, text.substr(begin, end - begin))) return;
      begin = end + 1;
    }
  }
  // Where line `number` comes from: "mends.txt:3" or "operation 3".
  std::string Place(std::size_t number) const;

 private:
  bool from_text_ = false;
  std::string name_;
  std::string text_;
  std::vector<std::string> arguments_;
};

struct EditRun {
  // The notes kept: a run of millions of lines that change nothing does
  // not hold millions of notes.
  static constexpr std::size_t KEPT_NOTES = 1000;

  std::optional<std::string> refusal;  // "place: reason" of the first refused line; the image is then partly edited
  std::vector<std::string> notes;      // "place: note: ...", the first KEPT_NOTES of them
  std::size_t notes_left_out = 0;      // those beyond
  std::vector<int32_t> added;          // slots filled by `add`, in order
};

// Parses and applies the lines in order, stopping at the first refused
// one. Each line costs what it changes: which lists hold a slot and which
// slot is free are kept as the records change, not found by a pass over the table.
EditRun ApplyEditLines(NodeImage& image, const EditLines& lines);

// A node's list: its entries before the first negative one.
std::vector<int32_t> ListOf(const NodeRecord& node);
// Gives the node `list` in place of its list, by the rule of docs/edit.md:
// freed places become -1, a list that grows ends with -1 if the entry after
// it was not negative, every other entry stays as stored.
void WriteList(NodeRecord& node, const std::vector<int32_t>& list);

}  // namespace nodetools
