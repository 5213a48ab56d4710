// The merge model judged on the part of the map the two sides' edits can
// reach. A reading of a side's file names only the slots a side changed
// and the nodes one link from them (in any of the three files); it reads
// the links of those nodes only, and the holders of changed slots only
// (all of which are such nodes); every other node keeps the base's record
// in every order. The model is given the three files with every other
// node's links left out (the same in all three, so that the map's size
// and its free slots stay as they were) and its graph is filled in with
// the base's nodes. Pure: images in, a verdict out.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "merge/merge_model.h"
#include "node_image.h"

namespace nodetools {

// Where the verdict can differ from the base: each slot a side changed,
// and each node one link from such a slot in any of the three files.
std::vector<bool> MergeRegion(const NodeImage& base, const NodeImage& ours, const NodeImage& theirs);

// `image` with every node outside `region` keeping only its position and
// its bits.
NodeImage RestrictedTo(const NodeImage& image, const std::vector<bool>& region);

// A slot's node as the model places it: its position, bits and targets.
std::optional<PlacedNode> PlacedNodeOf(const NodeRecord& record);

// JudgeMerge on the images restricted to the merge region, its graph
// completed with the base's nodes elsewhere: the same verdict.
ModelVerdict JudgeMergeInRegion(const NodeImage& base, const NodeImage& ours, const NodeImage& theirs,
                                const std::map<int32_t, int32_t>& theirs_moved);

}  // namespace nodetools
