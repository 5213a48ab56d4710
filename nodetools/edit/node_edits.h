// The operations of `nodetools edit` applied to a node image, each checked
// against the map first, with the byte rules of docs/edit.md: only the
// fields an operation means to change are written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "edit/edit_operations.h"
#include "node_image.h"

namespace nodetools {

struct EditOutcome {
  std::string refusal;             // set: the operation was refused and the image is as it was
  std::vector<std::string> notes;  // operations (or halves) that changed nothing
  std::optional<int32_t> added;    // the slot `add` filled
};

EditOutcome ApplyEdit(NodeImage& image, const EditOperation& operation);

// One operation line and where it came from ("mends.txt:3", "operation 2").
struct EditLine {
  std::string place;
  std::string text;
};

struct EditRun {
  std::string refusal;             // "place: reason" of the first refused line; the image is then partly edited
  std::vector<std::string> notes;  // "place: note: ..."
  std::vector<int32_t> added;      // slots filled by `add`, in order
};

// Parses and applies the lines in order, stopping at the first refused one.
EditRun ApplyEditLines(NodeImage& image, const std::vector<EditLine>& lines);

// A node's list: its entries before the first negative one.
std::vector<int32_t> ListOf(const NodeRecord& node);
// Gives the node `list` in place of its list, by the rule of docs/edit.md:
// freed places become -1, a list that grows ends with -1 if the entry after
// it was not negative, every other entry stays as stored.
void WriteList(NodeRecord& node, const std::vector<int32_t>& list);

}  // namespace nodetools
