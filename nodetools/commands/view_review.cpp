// nodetools view OLD NEW: the review page; with --difftool, git's difftool.
#include "commands/view_review.h"

#include <spawn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

#include "commands/command_support.h"
#include "commands/diff_options.h"
#include "commands/map_paths.h"
#include "format/quoted_name.h"
#include "model/node_file_read.h"
#include "node_image.h"
#include "output/output_file.h"
#include "page_core/page_settings.h"
#include "view/review_page.h"

// POSIX leaves this declaration to the program; glibc makes it only under _GNU_SOURCE.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace nodetools {

namespace {

namespace fs = std::filesystem;

int Fail(const std::string& message) { return nodetools::Fail("view", message); }

// One version as the page carries it: the file's every byte (up to 1 MiB
// after the records), its graph, check's report and the settings.
struct PageMap {
  FilePrefix prefix;
  NodeGraph graph;
  MapSettings settings;
  MapReport report;
};

// `name`: the path the graph is known by, whose nodetools.toml applies.
// `absent`: the side git has no file for (an added or a deleted map), read
// as a map with no node.
std::variant<PageMap, std::string> LoadPageMap(const std::string& file, const std::string& name,
                                               const ThresholdOverrides& thresholds, bool absent) {
  auto read = absent ? std::variant<FilePrefix, std::string>(FilePrefix{NodeImage().Bytes(), true})
                     : ReadNodeFile(file, NODE_FILE_BYTES + (std::size_t{1} << 20));
  if (const auto* refusal = std::get_if<std::string>(&read)) return QuoteNameIn(*refusal, file);
  FilePrefix prefix = std::move(std::get<FilePrefix>(read));
  LoadedMap loaded =
      DecodeNodeGraph(name, reinterpret_cast<const unsigned char*>(prefix.bytes.data()), prefix.bytes.size());
  if (const auto* refusal = std::get_if<std::string>(&loaded)) return QuoteNameIn(*refusal, name);
  auto settings = SettingsForMap(name, thresholds);
  if (const auto* error = std::get_if<std::string>(&settings)) return *error;
  NodeGraph graph = std::move(std::get<NodeGraph>(loaded));
  MapReport report = ReportedFindings(graph, std::get<MapSettings>(settings));
  return PageMap{std::move(prefix), std::move(graph), std::get<MapSettings>(settings), std::move(report)};
}

ReviewVersion Version(const PageMap& map) {
  return {map.graph, map.report, map.prefix.whole ? std::string_view(map.prefix.bytes) : std::string_view(),
          PageSettingsJson(map.settings.options, map.settings.rules, map.report.path)};
}

// A fresh file in the temporary folder named after the map: the page of a
// difftool run outlives git's copies and the run itself.
std::variant<fs::path, std::string> FreshPageFile(const std::string& name) {
  const char* folder = std::getenv("TMPDIR");
  std::string stem = fs::path(name).stem().string();
  if (stem.empty()) stem = "map";
  std::string path =
      (folder != nullptr && *folder != '\0' ? fs::path(folder) : fs::path("/tmp")) / (stem + "-review-XXXXXX.html");
  const int fd = mkstemps(path.data(), 5);
  if (fd < 0) return "cannot make a page file " + QuotedName(path) + ": " + std::strerror(errno);
  close(fd);
  return fs::path(path);
}

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// Starts $BROWSER (its first entry), else xdg-open, on the page: from an
// argument vector, no shell; not waited for.
void OpenInBrowser(const std::string& page) {
  const char* chosen = std::getenv("BROWSER");
  std::string program = chosen != nullptr && *chosen != '\0' ? std::string(chosen) : std::string("xdg-open");
  program = program.substr(0, program.find(':'));
  std::string argument = page;
  std::vector<char*> argv{program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  std::fflush(nullptr);
  const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0)
    std::fprintf(stderr, "nodetools view: cannot start %s: %s (the page is written)\n", QuotedName(program).c_str(),
                 std::strerror(error));
}

}  // namespace

void AddReviewOptions(CLI::App& view, ReviewSettings& settings) {
  AddDiffOptions(view, settings.diff);
  view.add_option("--difftool", settings.difftool,
                  "For git difftool: NAME is the file in the work tree; the page goes to a fresh file in the "
                  "temporary folder, is printed and opened")
      ->type_name("NAME");
}

bool ReviewOptionsGiven(const CLI::App& view) {
  return view.count("--tolerance") + view.count("--by-position") + view.count("--difftool") > 0;
}

int RunReview(const std::string& old_path, const std::string& new_path, const std::string& output,
              const ThresholdOverrides& thresholds, const ReviewSettings& settings) {
  const std::string old_file = NodeFileName(old_path), new_file = NodeFileName(new_path);
  // Standard input holds one map; the second read would find it empty.
  if (old_file == "-" && new_file == "-") return Fail("standard input can be only one of OLD and NEW");
  const bool difftool = !settings.difftool.empty();
  if (difftool && !output.empty()) return Fail("--difftool writes its page in the temporary folder: no -o");
  // git names the missing side of a map added or deleted /dev/null.
  const auto absent = [difftool](const std::string& file) { return difftool && file == "/dev/null"; };
  const auto old_map = LoadPageMap(old_file, difftool ? settings.difftool : old_file, thresholds, absent(old_file));
  const auto new_map = LoadPageMap(new_file, difftool ? settings.difftool : new_file, thresholds, absent(new_file));
  bool refused = false;
  for (const auto* loaded : {&old_map, &new_map}) {
    if (const auto* error = std::get_if<std::string>(loaded)) refused = Fail(*error) != 0;
  }
  if (refused) return 1;
  std::string page_file = output.empty() ? DefaultOutputName(new_file, ".review.html") : output;
  if (difftool) {
    const auto fresh = FreshPageFile(settings.difftool);
    if (const auto* error = std::get_if<std::string>(&fresh)) return Fail(*error);
    page_file = std::get<fs::path>(fresh).string();
  }
  for (const std::string* input : {&old_file, &new_file}) {
    if (SameFile(*input, page_file)) return Fail("will not write the page over its input " + QuotedName(*input));
  }
  const std::string page = ReviewPage(Version(std::get<PageMap>(old_map)), Version(std::get<PageMap>(new_map)),
                                      ReviewMatching{settings.diff.tolerance, settings.diff.by_position});
  if (const auto why = WriteWholeFile(page_file, page))
    return Fail("cannot write " + QuotedName(page_file) + ": " + *why);
  if (!difftool) return 0;
  std::printf("%s\n", page_file.c_str());
  if (HasDisplay()) OpenInBrowser(page_file);
  return 0;
}

}  // namespace nodetools
