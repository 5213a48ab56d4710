// The output of `nodetools check` on the benchmark maps (dense meshes,
// random links, grids, a chain) and the demo map, held by a hash of each
// format and option: the work that makes checking fast must not change a
// byte of what it prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "bench_maps.h"
#include "check_run.h"
#include "demo_map.h"

namespace {

// FNV-1a, 64 bits: the same on every platform.
uint64_t Hash(const std::string& text) {
  // An empty text hashes to this start value. Each byte is mixed in by xor first and
  // multiplication second; swapping the two steps would change every hash in ROWS.
  uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    // Without the cast, a platform with signed char would widen byte 0xc3 to 0xffffffffffffffc3
    // and flip the upper 56 bits too, so the rows would hold on some platforms only.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// The demo map is written by its own builder, the others from encoded bytes. The lookup by name is
// dereferenced at once, so `name` has to be "demo" or a name that BenchMapByName finds.
void WriteMap(const std::string& name, const std::string& path) {
  if (name == "demo") {
    MakeDemoMap().file.Write(path);
    return;
  }
  const EncodedMap map = MakeBenchMap(*BenchMapByName(name));
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the
  // program started next reads a complete file.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(map.bytes.data()), static_cast<std::streamsize>(map.bytes.size()));
}

struct OutputRow {
  // Must match the text the test joins: the map, then each option after one space, as in "demo
  // --max-link 50 --min-spacing 0".
  std::string run;  // the map and the options
  uint64_t hash;    // of the status and standard output
};

// SARIF names the tool's version: only its results are held.
std::string Held(const std::vector<std::string>& options, const std::string& out) {
  // Only the last option is looked at, so a set that asks for SARIF must end with that word. If
  // the output has no "results" key, find gives npos and substr throws, which fails the test.
  const bool sarif = !options.empty() && options.back() == "sarif";
  return sarif ? out.substr(out.find("\"results\"")) : out;
}

// One row for each pair of map and option set, 6 times 8. Equal hashes are expected where an
// option changes nothing: grid4 prints the same with --notes and --quiet as without, and grid4,
// grid8 and chain share their github and sarif hashes.
const std::vector<OutputRow> ROWS = {
    {"demo", 0x39030e82544bab41ull},
    {"demo --notes", 0x525282d123ddb939ull},
    {"demo --json", 0x8e4fc3ef3ab8c658ull},
    {"demo --quiet", 0x4eb003c2d7250002ull},
    {"demo --ignore one-way-path", 0x49d008201130c675ull},
    {"demo --format github", 0x4e0178c2adfdfc47ull},
    {"demo --format sarif", 0xb8fa983c00b70f51ull},
    {"demo --max-link 50 --min-spacing 0", 0x0607d4e364d6d073ull},
    {"grid4", 0x3c3f7019e09cbafbull},
    {"grid4 --notes", 0x3c3f7019e09cbafbull},
    {"grid4 --json", 0x06064bcb1624a713ull},
    {"grid4 --quiet", 0x3c3f7019e09cbafbull},
    {"grid4 --ignore one-way-path", 0x3c3f7019e09cbafbull},
    {"grid4 --format github", 0x07fc1e07b4bd2c5full},
    {"grid4 --format sarif", 0xa2f6ed354fc3e3e7ull},
    {"grid4 --max-link 50 --min-spacing 0", 0x77315474d8d295d6ull},
    {"grid8", 0x5220863e0b5848acull},
    {"grid8 --notes", 0x5220863e0b5848acull},
    {"grid8 --json", 0x854f3e3880c3e4e4ull},
    {"grid8 --quiet", 0x5220863e0b5848acull},
    {"grid8 --ignore one-way-path", 0x5220863e0b5848acull},
    {"grid8 --format github", 0x07fc1e07b4bd2c5full},
    {"grid8 --format sarif", 0xa2f6ed354fc3e3e7ull},
    {"grid8 --max-link 50 --min-spacing 0", 0x0a569a22ff759008ull},
    {"near16", 0x49fb46f50181fbe5ull},
    {"near16 --notes", 0x2d46cd5471ef25f8ull},
    {"near16 --json", 0xff12c79832600898ull},
    {"near16 --quiet", 0xb427fa05bfaaab38ull},
    {"near16 --ignore one-way-path", 0x5bfd4bcab7a99e00ull},
    {"near16 --format github", 0x0c1c57d773cdf88eull},
    {"near16 --format sarif", 0x9bb39e9424650eb5ull},
    {"near16 --max-link 50 --min-spacing 0", 0x7e3b6923291b9a40ull},
    {"random16", 0x36c78b0c54d776b4ull},
    {"random16 --notes", 0xf0568358867ca297ull},
    {"random16 --json", 0x993b003d9cb599afull},
    {"random16 --quiet", 0x2787dae2d6101f24ull},
    {"random16 --ignore one-way-path", 0x8d765915a060a83bull},
    {"random16 --format github", 0x7d0b83d9d2216915ull},
    {"random16 --format sarif", 0xa3efd1a62af23f44ull},
    {"random16 --max-link 50 --min-spacing 0", 0xc67af6990940d3b3ull},
    {"chain", 0x4ccc02b449388e08ull},
    {"chain --notes", 0x4ccc02b449388e08ull},
    {"chain --json", 0x8decb4c8cf84eec2ull},
    {"chain --quiet", 0x4ccc02b449388e08ull},
    {"chain --ignore one-way-path", 0x4ccc02b449388e08ull},
    {"chain --format github", 0x07fc1e07b4bd2c5full},
    {"chain --format sarif", 0xa2f6ed354fc3e3e7ull},
    {"chain --max-link 50 --min-spacing 0", 0x9da93c78ec14c350ull},
};

// The words and their order are part of the key looked up in ROWS. A new set needs a row for each
// of the six maps.
const std::vector<std::vector<std::string>> OPTION_SETS = {
    {},
    {"--notes"},
    {"--json"},
    {"--quiet"},
    {"--ignore", "one-way-path"},
    {"--format", "github"},
    {"--format", "sarif"},
    {"--max-link", "50", "--min-spacing", "0"},
};

class BenchMapOutputs : public testing::TestWithParam<std::string> {};

TEST_P(BenchMapOutputs, EveryFormatStaysTheSame) {
  const std::string& map = GetParam();
  TempDir dir;
  WriteMap(map, dir.File(map + ".tzk"));
  for (const std::vector<std::string>& options : OPTION_SETS) {
    // The job count is fixed and left out of the key, so `shown` names only what varies between
    // rows.
    std::vector<std::string> args = {"--jobs", "1"};
    args.insert(args.end(), options.begin(), options.end());
    // The name is relative to the directory the program runs in, which keeps the changing path of
    // the temporary directory out of the hashed text.
    args.push_back(map + ".tzk");
    const RunResult run = RunCheck(args, dir.path());
    EXPECT_EQ(run.err, "");
    // The exit status goes in as a first line, so a run that prints the same but ends differently
    // still fails.
    const uint64_t hash = Hash(std::to_string(run.status) + "\n" + Held(options, run.out));
    std::string shown = map;
    for (const std::string& option : options) shown += " " + option;
    const auto row = std::find_if(ROWS.begin(), ROWS.end(), [&](const OutputRow& r) { return r.run == shown; });
    // Ends the test before `row` is dereferenced below.
    ASSERT_NE(row, ROWS.end()) << "no row for " << shown;
    // The hash is printed without padding: 0x07fc1e07b4bd2c5f would show as 0x7fc1e07b4bd2c5f.
    EXPECT_EQ(row->hash, hash) << shown << " now gives 0x" << std::hex << hash;
  }
}

// The parameter doubles as the test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Maps, BenchMapOutputs,
                         testing::Values("demo", "grid4", "grid8", "near16", "random16", "chain"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
