// The registry of finding kinds: every kind `check` can report, with its
// name, default severity, how pictures and the page mark it (an area with
// its own tint), what `fix` does about it, a one-line summary and a
// paragraph on what it means for a bot and what to do. Every other place
// (the checks, the reports, the legend, the page, fix, the docs test) takes
// these from here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "format/palette.h"

namespace nodetools {

enum class Severity { error, warning, note };  // in reporting order

std::string_view SeverityName(Severity severity);
std::optional<Severity> ParseSeverity(std::string_view name);

// How a picture (draw --mark) and the page show a finding of the kind.
enum class Mark {
  node,  // a symbol of its severity at the node it is reported at (every node of a note)
  area,  // a tint under all its nodes
  cell,  // the outline of the meredian cell of its first node
  link,  // a wide line under the link between its two nodes
  none,  // not marked: shown otherwise (one-way arrows) or has no place
};

std::string_view MarkName(Mark mark);

// How a finding of the kind is known again in another run (a baseline, an
// accept entry, the other map of a diff), so that one that only grew or
// shrank is that finding changed, not a new one.
enum class Identity {
  slots,      // its set of slots (a node's own finding, a pair of slots)
  link_ends,  // the two ends of its link
  cell,       // its meredian cell
  links,      // the links along it: the same path while it shares one
  area,       // its nodes, with any kind of area: the same piece while it shares nodes
  group,      // its nodes: the same group while it shares nodes
};

std::string_view IdentityName(Identity identity);

// What `nodetools fix` does about a finding of the kind.
enum class FixAction {
  none,           // nothing: a person decides
  remove_entry,   // removes the link entry (always)
  merge_nodes,    // merges the nodes into the lowest slot (--merge-stacked)
  add_links,      // adds the finding's suggested links (--bridges)
  follows_links,  // none of its own, but the links --bridges adds change it
};

// One value per row of the registry, in the same order.
enum class Kind : uint8_t {
  damaged_file,
  link_out_of_table,
  link_to_empty_slot,
  bad_position,
  self_link,
  duplicate_link,
  isolated,
  dead_end,
  trap_area,
  unreached_area,
  detached_area,
  mixed_area,
  stacked_nodes,
  long_link,
  crowded_cell,
  one_way_path,
  consecutive_isolated,
  isolated_near_next,
};

struct KindInfo {
  Kind kind;
  std::string_view name;
  Severity severity;  // by default
  Mark mark;
  Identity identity;
  FixAction fix;
  std::optional<Rgb> tint;       // under the nodes of a kind marked as an area; only such a kind has one
  std::string_view summary;      // one line
  std::string_view explanation;  // a paragraph, unwrapped
};

// Every kind, errors first, then warnings, then notes.
std::span<const KindInfo> FindingKinds();
const KindInfo& InfoOf(Kind kind);
inline std::string_view KindName(Kind kind) { return InfoOf(kind).name; }
std::optional<Kind> ParseKind(std::string_view name);
// The place of the kind's name in name order, for sorting findings by name.
int32_t NameRank(Kind kind);

}  // namespace nodetools
