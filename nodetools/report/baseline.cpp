// Baseline files (JSON, one finding per line, so that they diff well) and
// the matching of findings against them.
#include "report/baseline.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "build.h"
#include "format/quoted_name.h"
#include "platform/regular_file.h"
#include "report/json_report.h"

namespace nodetools {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// A baseline lists each finding once, a line of about 60 bytes: 128 MiB
// hold two million findings (a map of 4096 nodes with every link too long
// has 65,000), read within about 0.6 GB (the text and some 120 bytes a
// finding).
constexpr std::size_t LARGEST_BASELINE = std::size_t{128} << 20;

void Baseline::Add(BaselineEntry entry) {
  // The map's name once, as the key: not in each of its entries.
  std::vector<BaselineEntry>& entries = maps_[std::move(entry.map)];
  entry.map.clear();
  entries.push_back(std::move(entry));
}

MapBaseline Baseline::ForMap(const std::string& map) const {
  const auto found = maps_.find(map);
  return found == maps_.end() ? MapBaseline() : MapBaseline(found->second);
}

namespace {

json EntryJson(const std::string& map, const BaselineEntry& entry) {
  json item = {{"map", EscapedMapName(map)}, {"kind", entry.kind}, {"slots", entry.slots}};
  if (entry.cell) item["cell"] = {entry.cell->x, entry.cell->y};
  if (entry.path) item["path"] = *entry.path;
  return item;
}

}  // namespace

std::string Baseline::Text() const {
  const json head = {{"program", "nodetools check"}, {"version", std::string(Version)}};
  std::string text = JsonText(head);
  text.pop_back();
  text += ",\"findings\":[";
  bool first = true;
  for (const auto& [map, entries] : maps_) {
    std::vector<const BaselineEntry*> sorted;
    sorted.reserve(entries.size());
    for (const BaselineEntry& entry : entries) sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](const BaselineEntry* a, const BaselineEntry* b) { return *a < *b; });
    for (const BaselineEntry* entry : sorted) {
      text += first ? "\n" : ",\n";
      text += JsonText(EntryJson(map, *entry));
      first = false;
    }
  }
  return text + "\n]}\n";
}

std::string BaselineMapName(const std::string& map_path, const std::string& baseline_path) {
  // Standard input has no place on disk; made absolute, its name would depend on the current
  // folder.
  if (map_path == "<stdin>") return map_path;
  std::error_code error;
  const fs::path map = fs::absolute(map_path, error).lexically_normal();
  const fs::path folder = fs::absolute(baseline_path, error).lexically_normal().parent_path();
  // A map /work/maps/a.tzk with a baseline in /work/ci is named ../maps/a.tzk. The comparison is
  // by text alone, so links are not resolved. The result is empty when no relative path exists, as
  // between two drives, and then the absolute path is used.
  const fs::path relative = map.lexically_relative(folder);
  return relative.empty() ? map.generic_string() : relative.generic_string();
}

std::vector<BaselineEntry> BaselineEntries(const MapReport& report, const std::string& map_name) {
  std::vector<BaselineEntry> entries;
  if (report.damaged) return entries;
  for (const Finding& finding : report.findings) {
    BaselineEntry entry{map_name, std::string(KindName(finding.kind)), SlotSet(finding), CellOf(finding), {}};
    if (InfoOf(finding.kind).identity == Identity::links) entry.path = finding.slots;
    entries.push_back(std::move(entry));
  }
  return entries;
}

namespace {

// The length of the valid UTF-8 sequence at `at` (RFC 3629: no overlong
// form, no surrogate, nothing past U+10FFFF), 0 when there is none; NUL is
// left out, as it is the escape.
std::size_t Utf8Sequence(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
  const auto follows = [&](std::size_t i, unsigned low, unsigned high) { return byte(i) >= low && byte(i) <= high; };
  const unsigned lead = byte(0);
  if (lead >= 0x01 && lead <= 0x7F) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return follows(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    return follows(1, low, high) && follows(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    return follows(1, low, high) && follows(2, 0x80, 0xBF) && follows(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

enum class Key { unknown, findings, map, kind, slots, cell, path };

Key EntryKey(const std::string& name) {
  if (name == "map") return Key::map;
  if (name == "kind") return Key::kind;
  if (name == "slots") return Key::slots;
  if (name == "cell") return Key::cell;
  if (name == "path") return Key::path;
  return Key::unknown;
}

constexpr unsigned Bit(Key key) { return 1u << static_cast<unsigned>(key); }

// Reads a baseline from the parser's events straight into entries: the
// findings one at a time, everything else skipped unread, so that memory
// is that of the text and the baseline itself. Any other shape stops the
// parse (an event answers false).
class BaselineEvents {
 public:
  explicit BaselineEvents(Baseline& baseline) : baseline_(baseline) {}

  bool null() { return Scalar(); }
  bool boolean(bool) { return Scalar(); }
  bool number_integer(json::number_integer_t value) { return Number(value >= 0, value); }
  bool number_unsigned(json::number_unsigned_t value) {
    return Number(value < NODE_SLOTS, static_cast<int64_t>(std::min<json::number_unsigned_t>(value, NODE_SLOTS)));
  }
  bool number_float(json::number_float_t, const json::string_t&) { return Scalar(); }
  bool binary(json::binary_t&) { return Scalar(); }
  bool string(json::string_t& value) {
    if (skipped_ > 0) return true;
    if (level_ != Level::entry || (key_ != Key::map && key_ != Key::kind)) return Scalar();
    if (key_ == Key::kind) return (entry_.kind = value, true);
    std::optional<std::string> map = UnescapedMapName(value);
    return map && (entry_.map = std::move(*map), true);
  }
  bool start_object(std::size_t) { return Open(true); }
  bool start_array(std::size_t) { return Open(false); }
  bool key(json::string_t& name) {
    if (skipped_ > 0) return true;
    key_ = Key::unknown;
    if (level_ == Level::document && name == "findings") key_ = Key::findings;
    if (level_ == Level::entry) key_ = EntryKey(name);
    if (key_ == Key::unknown) return true;
    const unsigned bit = 1u << static_cast<unsigned>(key_);
    if ((seen_ & bit) != 0) return false;  // given twice
    seen_ |= bit;
    return true;
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const json::exception&) { return false; }

  bool Complete() const { return level_ == Level::done; }

 private:
  // A list of numbers: the slots, the cell (two numbers) or the path.
  enum class Level { outside, document, findings, entry, slots, cell, path, done };

  // A value that is neither a slot number nor a name: only where it is skipped.
  bool Scalar() const {
    return skipped_ > 0 || (level_ == Level::document && key_ != Key::findings) ||
           (level_ == Level::entry && key_ == Key::unknown);
  }

  // A slot (within the table) or a cell number (within the grid).
  bool Number(bool not_negative, int64_t value) {
    if (skipped_ > 0 || (level_ != Level::slots && level_ != Level::cell && level_ != Level::path)) return Scalar();
    if (!not_negative || value >= (level_ == Level::cell ? MEREDIAN_GRID : NODE_SLOTS)) return false;
    (level_ == Level::slots  ? entry_.slots
     : level_ == Level::cell ? cell_
                             : path_)
        .push_back(static_cast<int32_t>(value));
    return true;
  }

  bool Open(bool object) {
    if (skipped_ > 0 || Scalar()) return (skipped_++, true);
    if (level_ == Level::outside && object) return (level_ = Level::document, true);
    if (level_ == Level::document && key_ == Key::findings && !object) return (level_ = Level::findings, true);
    if (level_ == Level::findings && object) {
      entry_ = BaselineEntry();
      seen_ = 0;
      key_ = Key::unknown;
      return (level_ = Level::entry, true);
    }
    if (level_ == Level::entry && !object) {
      if (key_ == Key::slots) return (level_ = Level::slots, true);
      if (key_ == Key::cell) return (cell_.clear(), level_ = Level::cell, true);
      if (key_ == Key::path) return (path_.clear(), level_ = Level::path, true);
    }
    return false;
  }

  bool Close() {
    if (skipped_ > 0) return (skipped_--, true);
    switch (level_) {
      case Level::slots: level_ = Level::entry; return true;
      case Level::cell:
        if (cell_.size() != 2) return false;
        entry_.cell = Cell{cell_[0], cell_[1]};
        level_ = Level::entry;
        return true;
      case Level::path:
        entry_.path = std::move(path_);
        path_.clear();
        level_ = Level::entry;
        return true;
      case Level::entry: {
        // The map, the kind and the slots always; the cell and the path
        // where the finding is known by them.
        const unsigned required = Bit(Key::map) | Bit(Key::kind) | Bit(Key::slots);
        if ((seen_ & required) != required) return false;
        std::sort(entry_.slots.begin(), entry_.slots.end());
        entry_.slots.erase(std::unique(entry_.slots.begin(), entry_.slots.end()), entry_.slots.end());
        baseline_.Add(std::move(entry_));
        seen_ = 1u << static_cast<unsigned>(Key::findings);
        level_ = Level::findings;
        return true;
      }
      case Level::findings:
        level_ = Level::document;
        key_ = Key::unknown;
        return true;
      case Level::document: level_ = Level::done; return (seen_ & (1u << static_cast<unsigned>(Key::findings))) != 0;
      default: return false;
    }
  }

  Baseline& baseline_;
  Level level_ = Level::outside;
  std::size_t skipped_ = 0;  // depth within a value that is skipped
  Key key_ = Key::unknown;   // the field whose value comes next
  unsigned seen_ = 0;        // the fields seen in the open document or entry
  BaselineEntry entry_;
  std::vector<int32_t> cell_, path_;  // the list being read
};

}  // namespace

std::string EscapedMapName(std::string_view name) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text;
  for (std::size_t at = 0; at < name.size();) {
    if (const std::size_t length = Utf8Sequence(name, at)) {
      text.append(name.substr(at, length));
      at += length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(name[at++]);
    text += '\0';
    text += DIGITS[byte >> 4];
    text += DIGITS[byte & 15];
  }
  return text;
}

std::optional<std::string> UnescapedMapName(std::string_view text) {
  std::string name;
  for (std::size_t at = 0; at < text.size(); at++) {
    if (text[at] != '\0') {
      name += text[at];
      continue;
    }
    const int high = at + 2 < text.size() ? HexDigit(text[at + 1]) : -1;
    const int low = at + 2 < text.size() ? HexDigit(text[at + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    name += static_cast<char>(high * 16 + low);
    at += 2;
  }
  return name;
}

std::variant<Baseline, std::string> ReadBaseline(const std::string& path) {
  const std::string name = QuotedName(path);
  auto read = ReadRegularFile(path, LARGEST_BASELINE);
  if (auto* refusal = std::get_if<FileRefusal>(&read)) {
    if (refusal->reason == FileRefusal::Reason::not_regular) return "the baseline " + name + " is not a regular file";
    if (refusal->reason == FileRefusal::Reason::too_large) {
      return "the baseline " + name + " is larger than " + std::to_string(LARGEST_BASELINE >> 20) + " MiB";
    }
    return "cannot read the baseline " + name;
  }
  const std::string& text = std::get<FileContents>(read).bytes;
  Baseline baseline;
  BaselineEvents events(baseline);
  // A NUL byte would end the parse with the rest unread; JSON text holds none.
  if (text.find('\0') != std::string::npos || !json::sax_parse(text.begin(), text.end(), &events) ||
      !events.Complete()) {
    return "the baseline " + name + " is not a baseline written by --write-baseline";
  }
  return baseline;
}

namespace {

// The identity an entry gives in full, or nothing where it gives only a
// slot set (a kind known by its cell or links, from a baseline written
// before they were kept).
std::optional<FindingKey> FullKey(const BaselineEntry& entry, Kind kind) {
  switch (InfoOf(kind).identity) {
    case Identity::cell:
      if (!entry.cell) return std::nullopt;
      return IdentityKey(kind, entry.slots, entry.cell);
    case Identity::links:
      if (!entry.path) return std::nullopt;
      return IdentityKey(kind, *entry.path, std::nullopt);
    default: return IdentityKey(kind, entry.slots, std::nullopt);
  }
}

// Pairs the entries with the findings: first the entries that give their
// identity in full, then the others by their slot sets.
std::vector<char> InBaseline(const std::vector<Finding>& findings, MapBaseline baseline) {
  std::vector<std::optional<FindingKey>> entry_keys(baseline.size()), slot_keys(baseline.size());
  for (std::size_t i = 0; i < baseline.size(); i++) {
    const std::optional<Kind> kind = ParseKind(baseline[i].kind);
    if (!kind) continue;
    entry_keys[i] = FullKey(baseline[i], *kind);
    if (!entry_keys[i]) slot_keys[i] = SlotSetKey(*kind, baseline[i].slots);
  }
  std::vector<std::optional<FindingKey>> finding_keys;
  finding_keys.reserve(findings.size());
  for (const Finding& finding : findings) finding_keys.push_back(IdentityKey(finding));
  std::vector<char> paired(findings.size(), 0);
  const std::vector<std::size_t> first = PairKeys(entry_keys, finding_keys);
  for (std::size_t j = 0; j < findings.size(); j++) {
    paired[j] = first[j] != UNPAIRED;
    finding_keys[j] = paired[j] ? std::nullopt : std::optional(SlotSetKey(findings[j].kind, findings[j].slots));
  }
  const std::vector<std::size_t> second = PairKeys(slot_keys, finding_keys);
  for (std::size_t j = 0; j < findings.size(); j++) paired[j] = paired[j] || second[j] != UNPAIRED;
  return paired;
}

}  // namespace

void LeaveOutBaseline(ReviewedMap& reviewed, MapBaseline baseline) {
  MapReport& report = reviewed.report;
  if (report.damaged || baseline.empty()) return;
  const std::vector<char> paired = InBaseline(report.findings, baseline);
  std::vector<Finding> reported;
  for (std::size_t j = 0; j < report.findings.size(); j++) {
    if (paired[j]) {
      reviewed.baseline_count++;
    } else {
      reported.push_back(std::move(report.findings[j]));
    }
  }
  report.SetFindings(std::move(reported));
}

}  // namespace nodetools
