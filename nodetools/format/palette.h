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

// A colour given as 8-bit channels, so that pictures and pages show exactly it.
constexpr Rgb FromBytes(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

// Viridis (perceptually uniform, dark purple to yellow) at depth 0..deepest;
// depth 0 alone (deepest 0) takes the dark end.
Rgb DepthColour(int32_t depth, int32_t deepest);
// "#rrggbb".
std::string CssColour(const Rgb& colour);

inline constexpr Rgb BACKGROUND_COLOUR = FromBytes(250, 250, 247);       // #fafaf7, near white
inline constexpr Rgb INK_COLOUR = FromBytes(34, 34, 34);                 // #222222: legend text, node outlines
inline constexpr Rgb LINK_COLOUR = FromBytes(154, 160, 166);             // #9aa0a6: links without --from
inline constexpr Rgb NODE_COLOUR = FromBytes(43, 47, 54);                // #2b2f36: nodes without --from
inline constexpr Rgb UNREACHABLE_NODE_COLOUR = FromBytes(231, 41, 138);  // #e7298a: not reached from the start
inline constexpr Rgb START_RING_COLOUR = FromBytes(0, 0, 0);             // #000000
inline constexpr Rgb ERROR_MARK_COLOUR = FromBytes(214, 39, 40);         // #d62728
inline constexpr Rgb WARNING_MARK_COLOUR = FromBytes(255, 127, 14);      // #ff7f0e
inline constexpr Rgb NOTE_MARK_COLOUR = FromBytes(85, 85, 85);           // #555555
inline constexpr Rgb FAINT_COLOUR = FromBytes(208, 208, 208);            // #d0d0d0: outside the height window
inline constexpr Rgb AREA_TINT_COLOUR = FromBytes(253, 217, 181);        // #fdd9b5: under an unreachable area
// Under each kind of area outside the main one, pale enough for the links
// and depth colours on top: a trap keeps the tint above.
inline constexpr Rgb TRAP_AREA_COLOUR = AREA_TINT_COLOUR;
inline constexpr Rgb UNREACHED_AREA_COLOUR = FromBytes(198, 219, 239);  // #c6dbef, pale blue
inline constexpr Rgb DETACHED_AREA_COLOUR = FromBytes(217, 210, 233);   // #d9d2e9, pale violet
inline constexpr Rgb MIXED_AREA_COLOUR = FromBytes(212, 236, 198);      // #d4ecc6, pale green
inline constexpr Rgb SUGGESTED_LINK_COLOUR = FromBytes(17, 119, 51);    // #117733: a link to add, dashed
inline constexpr Rgb ROUTE_COLOUR = FromBytes(0, 114, 178);             // #0072b2: draw --route

struct NamedColour {
  std::string_view name;
  Rgb colour;
};

// Every named colour above with a short name ("background", "link", ...;
// an area's by its kind's name), for the page's embedded data.
inline constexpr std::array<NamedColour, 17> NAMED_COLOURS{{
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
    {"trap-area", TRAP_AREA_COLOUR},
    {"unreached-area", UNREACHED_AREA_COLOUR},
    {"detached-area", DETACHED_AREA_COLOUR},
    {"mixed-area", MIXED_AREA_COLOUR},
    {"suggested", SUGGESTED_LINK_COLOUR},
    {"route", ROUTE_COLOUR},
}};

}  // namespace nodetools
