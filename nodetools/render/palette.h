// The colours of the pictures (draw) and of the page (view): one table, so
// the two can never disagree.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace nodetools {

struct Rgb {
  double r, g, b;  // 0..1
};

// Viridis (perceptually uniform, dark purple to yellow) at depth 0..deepest;
// depth 0 alone (deepest 0) takes the dark end.
Rgb DepthColour(int32_t depth, int32_t deepest);
// "#rrggbb".
std::string CssColour(const Rgb& colour);

inline constexpr Rgb BACKGROUND_COLOUR{0.980, 0.980, 0.969};   // #fafaf7, near white
inline constexpr Rgb INK_COLOUR{0.133, 0.133, 0.133};          // #222222: legend text, node outlines
inline constexpr Rgb LINK_COLOUR{0.604, 0.627, 0.651};         // #9aa0a6: links without --from
inline constexpr Rgb NODE_COLOUR{0.169, 0.184, 0.212};         // #2b2f36: nodes without --from
inline constexpr Rgb UNREACHABLE_NODE_COLOUR{0.906, 0.161, 0.541};  // #e7298a: not reached from the start
inline constexpr Rgb START_RING_COLOUR{0.0, 0.0, 0.0};         // #000000
inline constexpr Rgb ERROR_MARK_COLOUR{0.839, 0.153, 0.157};   // #d62728
inline constexpr Rgb WARNING_MARK_COLOUR{1.0, 0.498, 0.055};   // #ff7f0e
inline constexpr Rgb NOTE_MARK_COLOUR{0.333, 0.333, 0.333};    // #555555
inline constexpr Rgb FAINT_COLOUR{0.816, 0.816, 0.816};        // #d0d0d0: outside the height window
inline constexpr Rgb AREA_TINT_COLOUR{0.992, 0.851, 0.710};    // #fdd9b5: under an unreachable area

struct NamedColour {
  std::string_view name;
  Rgb colour;
};

// Every named colour above with a short name ("background", "link", ...),
// for the page's embedded data.
inline constexpr std::array<NamedColour, 11> NAMED_COLOURS{{
    {"background", BACKGROUND_COLOUR},
    {"ink", INK_COLOUR},
    {"link", LINK_COLOUR},
    {"node", NODE_COLOUR},
    {"unreachable", UNREACHABLE_NODE_COLOUR},
    {"start", START_RING_COLOUR},
    {"error", ERROR_MARK_COLOUR},
    {"warning", WARNING_MARK_COLOUR},
    {"note", NOTE_MARK_COLOUR},
    {"faint", FAINT_COLOUR},
    {"area", AREA_TINT_COLOUR},
}};

}  // namespace nodetools
