// The operations of `nodetools edit` and their line grammar (docs/edit.md):
// one operation a line, `#` starting a comment, blank lines skipped. Adding
// an operation: the checklist "Adding an edit operation" of docs/design.md.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nodetools {

// The operations, named as the grammar writes them (delete_node: `delete` is a keyword).
enum class EditKind { link, link_both, unlink, unlink_both, delete_node, add, move, merge };

struct EditOperation {
  EditKind kind = EditKind::link;
  std::array<int32_t, 2> slots{};      // the slots named, in order (unused ones 0)
  std::array<uint32_t, 3> position{};  // add, move: the new origin as float bit patterns
};

// A line's operation, nothing for a blank or comment line, or the reason
// the line is malformed.
using ParsedLine = std::variant<std::optional<EditOperation>, std::string>;
ParsedLine ParseEditLine(std::string_view line);

// The operation as a line of the grammar in its plain spelling: its name,
// its slots, and each coordinate as the shortest text that reads back as the
// same float ("move 7 1.5 -0 1e+30").
std::string OperationLine(const EditOperation& operation);
// Whether `word` is the name of an operation ("link", "merge", ...).
bool IsEditKindName(std::string_view word);
// Every operation's name, in the grammar's order.
std::vector<std::string_view> EditKindNames();
// An operation's name as the grammar writes it, the slots it names and
// whether a position follows them.
std::string_view EditKindName(EditKind kind);
int EditKindSlots(EditKind kind);
bool EditKindTakesPosition(EditKind kind);

}  // namespace nodetools
