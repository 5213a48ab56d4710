// Tests of the page builders of `nodetools view` and its review page: the
// embedded JSON cannot end its script element or change meaning, names are
// escaped for HTML, and the data holds what the viewer draws.
#include <gtest/gtest.h>

#include "checks/check_map.h"
#include "checks/findings.h"
#include "edit/edit_operations.h"
#include "node_file.h"
#include "view/review_page.h"
#include "view/view_page.h"

namespace nodetools {
namespace {

TEST(ScriptSafeJson, EscapesWhatCouldEndOrCommentTheScript) {
  const struct {
    std::string value;
    std::string json;
  } cases[] = {
      {"plain", R"("plain")"},
      {"a</script>b", R"("a\u003c/script\u003eb")"},
      {"<!-- x", R"("\u003c!-- x")"},
      {"A&B", R"("A\u0026B")"},
      {"line\xE2\x80\xA8sep\xE2\x80\xA9", R"("line\u2028sep\u2029")"},
      {"\xE2\x80\x94", "\"\xE2\x80\x94\""},  // other three-byte characters stay
      {"bad\xFFutf8", "\"bad\xEF\xBF\xBDutf8\""},
      {"q\"uote", R"("q\"uote")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScriptSafeJson(c.value), c.json) << c.value;
    // Reading the escaped text back gives the value (bad bytes replaced).
    if (c.value.find('\xFF') == std::string::npos) {
      EXPECT_EQ(nlohmann::json::parse(ScriptSafeJson(c.value)), c.value);
    }
  }
}

TEST(HtmlEscape, EscapesMarkupCharacters) {
  EXPECT_EQ(HtmlEscape("x<img src=q onerror=alert(1)>.tzk"), "x&lt;img src=q onerror=alert(1)&gt;.tzk");
  EXPECT_EQ(HtmlEscape("a&b \"c\" 'd'"), "a&amp;b &quot;c&quot; &#39;d&#39;");
}

NodeGraph Graph(const std::string& path, const NodeFile& file) {
  const std::string bytes = file.Bytes();
  auto loaded = DecodeNodeGraph(path, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return std::get<NodeGraph>(std::move(loaded));
}

TEST(ViewPage, HostilePathStaysInsideItsElements) {
  const NodeGraph graph =
      Graph("a</script>/x<img src=q onerror=alert(1)>.tzk", NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 10, 0, 0, {0}));
  const std::string page = ViewPage(graph, CheckGraph(graph, {}), std::nullopt);
  std::size_t closings = 0;
  for (std::size_t at = page.find("</script"); at != std::string::npos; at = page.find("</script", at + 1)) closings++;
  EXPECT_EQ(closings, 4u);  // the data element's, the core's two and the script's own
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_NE(page.find("<title>x&lt;img src=q onerror=alert(1)&gt;.tzk · nodetools view</title>"), std::string::npos);
}

TEST(ReviewPage, HostilePathsStayInsideTheirElements) {
  const NodeGraph old_graph =
      Graph("a</script>/x<img src=q onerror=alert(1)>.tzk", NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 10, 0, 0, {0}));
  const NodeGraph new_graph = Graph("b&c\"'.tzk", NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 10, 0, 0, {}));
  const MapReport old_report = CheckGraph(old_graph, {}), new_report = CheckGraph(new_graph, {});
  const std::string page = ReviewPage({old_graph, old_report, {}, nlohmann::json::object()},
                                      {new_graph, new_report, {}, nlohmann::json::object()}, {2.5, true});
  std::size_t closings = 0;
  for (std::size_t at = page.find("</script"); at != std::string::npos; at = page.find("</script", at + 1)) closings++;
  EXPECT_EQ(closings, 4u);  // the data element's, the core's two and the script's own
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_NE(
      page.find("<title>x&lt;img src=q onerror=alert(1)&gt;.tzk → b&amp;c&quot;&#39;.tzk · nodetools view</title>"),
      std::string::npos);
}

TEST(PageData, NodesLinksSettingsAndStart) {
  const NodeGraph graph = Graph(
      "m.tzk", NodeFile().Node(0, 1.5f, -2.25f, 0.1f, {2, 5}).Node(2, 100, 0, 0, {0}).RawOrigin(3, FLOAT_NAN, 0, 0));
  const MapReport report = CheckGraph(graph, {});
  const nlohmann::json data = PageData(graph, report, 2);
  EXPECT_EQ(data["title"], "m.tzk");
  EXPECT_EQ(data["nodes"]["slot"], nlohmann::json({0, 2, 3}));
  EXPECT_EQ(data["nodes"]["x"], nlohmann::json({1.5, 100.0, nullptr}));
  EXPECT_EQ(data["nodes"]["z"][0].dump(), "0.1");  // the float's shortest decimal
  EXPECT_EQ(data["nodes"]["out"], nlohmann::json({{2}, {0}, nlohmann::json::array()}));
  EXPECT_EQ(data["summary"]["nodes"], 3);
  EXPECT_EQ(data["summary"]["links"], 3);
  EXPECT_EQ(data["settings"], nlohmann::json::object());  // the core checks with the defaults
  EXPECT_EQ(data["from"], 2);
  EXPECT_EQ(data["colours"]["depth"].size(), static_cast<std::size_t>(DEPTH_RAMP_SAMPLES));
  EXPECT_EQ(data["severities"], nlohmann::json({"error", "warning", "note"}));
}

// Every edit operation of the grammar, and no other, is a tool of the page,
// in its own name; a drag from a node when it names two nodes, or a node and
// its new place, else a click.
TEST(ViewPage, OffersEveryEditOperationAsATool) {
  const NodeGraph graph = Graph("m.tzk", NodeFile().Node(0, 0, 0, 0, {}));
  const std::string page = ViewPage(graph, CheckGraph(graph, {}), std::nullopt);
  std::size_t tools = 0;
  const std::string radio = "<input type=\"radio\" name=\"tool\"";
  for (std::size_t at = page.find(radio); at != std::string::npos; at = page.find(radio, at + 1)) tools++;
  for (EditKind kind : {EditKind::link, EditKind::link_both, EditKind::unlink, EditKind::unlink_both,
                        EditKind::delete_node, EditKind::add, EditKind::move, EditKind::merge}) {
    const std::string name(EditKindName(kind));
    const bool drag = EditKindSlots(kind) == 2 || (EditKindSlots(kind) == 1 && EditKindTakesPosition(kind));
    const std::size_t at = page.find("name=\"tool\" value=\"" + name + "\"");
    ASSERT_NE(at, std::string::npos) << name;
    const std::string tag = page.substr(at, page.find('>', at) - at);
    EXPECT_EQ(tag.find(" data-drag") != std::string::npos, drag) << tag;
  }
  EXPECT_EQ(tools, EditKindNames().size());
  EXPECT_EQ(page.find("@TOOLS@"), std::string::npos);
}

// The page edits the file it carries: the bytes given, trailing ones
// included, else the graph's records exactly (float bits, entries after a
// list's end, node bits).
TEST(PageData, CarriesTheNodeFile) {
  NodeFile file;
  file.Node(0, 1, 2, 3, {1}, 0x5a5a)
      .Node(1, 4, 5, 6, {0})
      .Entries(2, {-1, 7})
      .RawOrigin(3, 0x7fa00001u, 0x80000000u, 0);
  const NodeGraph graph = Graph("m.tzk", file);
  const MapReport report = CheckGraph(graph, {});
  const auto decoded = [](const nlohmann::json& data) {
    const std::string text = data["file"];
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
      if (c == '=') break;
      bits = (bits << 6) |
             static_cast<uint32_t>(
                 std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/").find(c));
      if (++count % 4 == 0) {
        for (int shift = 16; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((bits >> shift) & 0xFFu));
        bits = 0;
      }
    }
    if (count % 4 == 3) {
      bytes.push_back(static_cast<char>((bits >> 10) & 0xFFu));
      bytes.push_back(static_cast<char>((bits >> 2) & 0xFFu));
    }
    if (count % 4 == 2) bytes.push_back(static_cast<char>((bits >> 4) & 0xFFu));
    return bytes;
  };
  EXPECT_EQ(decoded(PageData(graph, report, std::nullopt)), file.Bytes());
  const std::string with_trailing = file.Bytes() + "tail";
  EXPECT_EQ(decoded(PageData(graph, report, std::nullopt, with_trailing)), with_trailing);
}

}  // namespace
}  // namespace nodetools
