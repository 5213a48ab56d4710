// The three-way merge of whole node files by slot (docs/git.md): what a
// side changed in a slot the other left alone is taken, both sides'
// changes to one node are joined field by field, and nodes both sides
// added into one free slot both land (theirs' moved to another free slot,
// with every link to it renumbered). Pure: images in, an image out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "node_image.h"

namespace nodetools {

// A slot whose changes could not be joined; the merged file holds ours'
// record there.
struct MergeConflict {
  int32_t slot = -1;   // -1: the bytes after the records
  std::string reason;  // "two different moves"
  std::string ours;    // what each side did to the slot ("moved it to (1, 2, 3)")
  std::string theirs;
};

// Theirs' node added in slot `from` lies in slot `to` of the merged file.
struct Renumbering {
  int32_t from = 0;
  int32_t to = 0;
};

struct MapMerge {
  NodeImage merged;
  std::vector<MergeConflict> conflicts;  // in slot order, the bytes after the records last
  std::vector<Renumbering> renumbered;   // in slot order
  // Slots that only ours changed, only theirs, and both.
  int32_t changed_by_ours = 0, changed_by_theirs = 0, changed_by_both = 0;
};

// Merges three complete images of one version word. Three equal images
// give the same bytes back.
MapMerge MergeMaps(const NodeImage& base, const NodeImage& ours, const NodeImage& theirs);

}  // namespace nodetools
