// The node table both tools read: the node record, its constants, the table
// itself with its high-water slot, and the loader of the node file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "vector.h"

constexpr int32_t NODE_SLOTS = 4096;
constexpr int32_t NEIGHBOUR_SLOTS = 16;
constexpr int32_t MEREDIAN_GRID = 64;
constexpr int32_t MEREDIAN_CAPACITY = 120;
constexpr int32_t CANVAS_SIDE = 2048;

// Bytes of one record and of a complete node file (version word + 4096 records).
constexpr std::size_t NODE_RECORD_BYTES = 80;
constexpr std::size_t NODE_FILE_BYTES = 4 + NODE_SLOTS * NODE_RECORD_BYTES;

// A slot holding this origin holds no node (each component is 0x461C3C00).
constexpr Vector UNUSED_ORIGIN(9999.0f, 9999.0f, 9999.0f);

struct tNode {
  Vector origin;
  int32_t iNeighbour[NEIGHBOUR_SLOTS];  // slot numbers; the list ends at the first negative entry
  int32_t iNodeBits;                    // flags of the bot, carried but not interpreted
};

extern tNode Nodes[NODE_SLOTS];
// Highest slot whose origin is not UNUSED_ORIGIN (0 when there is none).
// Slot loops stop below it, so the highest used slot is visited by none.
extern int32_t iMaxUsedNodes;

// The two tools differ in the loaded-count line and in whether the nodes
// are counted per meredian cell afterwards.
enum tLoadFlavour { LOAD_FOR_IMAGE_TOOL, LOAD_FOR_ANALYSIS_TOOL };

// The name of the node file of a map: <mapname>.tzk.
std::string NodeFileName(const char* mapname);

// Reads <mapname>.tzk into Nodes and prints the loaded-count line. A file
// that cannot be read, is truncated or has another version word stops the
// process with a message and exit status 1.
void load(const char* mapname, tLoadFlavour flavour);

// The steps of `load` after the file has been read: refuses a damaged file
// (fatal stop), decodes it into Nodes, prints the loaded-count line and, for
// the analysis tool, counts the nodes per meredian cell. `bytes` are the
// first `size` bytes of the file named `filename` (at most NODE_FILE_BYTES
// of them are looked at).
void LoadFromBytes(const char* filename, const unsigned char* bytes, std::size_t size, tLoadFlavour flavour);

// Decodes a complete version-1 node image (at least NODE_FILE_BYTES long)
// into Nodes and sets iMaxUsedNodes.
void DecodeNodeTable(const unsigned char* bytes);

// The decoding itself, for callers that keep their own table: decodes the
// 4096 records of a complete version-1 image into `table` and returns the
// highest used slot (0 when none is used).
int32_t DecodeNodeRecords(const unsigned char* bytes, tNode* table);

// Reads at most NODE_FILE_BYTES of `filename` into `buffer` (which holds at
// least that many); returns how many bytes it got, or nothing when the file
// cannot be opened or read (a directory included).
std::optional<std::size_t> ReadNodeFileBytes(const std::string& filename, unsigned char* buffer);

// The one-line message (no newline) that refuses a damaged node file: too
// short or another version word. Empty when the bytes hold a complete
// version-1 file.
std::string NodeFileRefusal(const std::string& filename, const unsigned char* bytes, std::size_t size);

// The message (no newline) for a node file that cannot be opened or read.
std::string CannotOpenMessage(const std::string& filename);
