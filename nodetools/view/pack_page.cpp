// Builds the index of a pack from the embedded template, script and style.
#include "view/pack_page.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "checks/finding_kinds.h"
#include "view/view_page.h"
#include "view_assets.h"

namespace nodetools {

namespace {

using nlohmann::json;

// The words separated by single spaces, "" for none. Nothing is escaped here, and RowHtml puts the
// result straight into a quoted attribute, so a word must hold no space, quote or markup.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// A file name as a relative URL: every byte but letters, digits and
// "-._~" percent-encoded, so that "#" or "?" stay part of the name.
std::string UrlOf(const std::string& name) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string url;
  for (const char c : name) {
    // Unsigned first: a negative char would be undefined for isalnum and would index outside HEX.
    // '#' is 0x23, so its halves 2 and 3 give "%23"; a '/' becomes "%2F", so the name stays a
    // single path segment.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~') url += c;
    else url += {'%', HEX[byte >> 4], HEX[byte & 15]};
  }
  return url;
}

std::string Cell(const std::string& css_class, int32_t value) {
  return "<td class=\"" + css_class + "\">" + std::to_string(value) + "</td>";
}

// A row without a page gets its name as plain text, as there is nothing to link to.
std::string NameCell(const PackRow& row) {
  std::string html = "<td class=\"name\">";
  html += row.page.empty() ? "<span>" + HtmlEscape(row.file) + "</span>"
                           : "<a href=\"" + HtmlEscape(UrlOf(row.page)) + "\">" + HtmlEscape(row.file) + "</a>";
  if (!row.reason.empty()) html += "<div class=\"reason\">" + HtmlEscape(row.reason) + "</div>";
  if (row.in_baseline > 0)
    html += "<div class=\"baseline\">" + std::to_string(row.in_baseline) + " in the baseline</div>";
  return html + "</td>";
}

std::string RowHtml(const PackRow& row) {
  std::string html = "<tr data-kinds=\"" + Joined(row.kinds) + "\" data-severities=\"" + Joined(row.severities) + "\"" +
                     (row.page.empty() ? " class=\"damaged\"" : "") + ">";
  // The picture goes in unescaped because it is already an element; names, reasons and the worst
  // kinds are text and are escaped.
  html += "<td class=\"picture\">" +
          (row.picture.empty() ? std::string("<div class=\"none\">not checked</div>") : row.picture) + "</td>";
  html += NameCell(row);
  html += Cell("nodes", row.nodes) + Cell("links", row.links) + Cell("errors", row.errors) +
          Cell("warnings", row.warnings) + Cell("notes", row.notes);
  return html + "<td class=\"worst\">" + HtmlEscape(row.worst) + "</td></tr>\n";
}

// What window.packView.maps() gives, and the kinds and severities to filter by.
json IndexData(const std::vector<PackRow>& rows) {
  json maps = json::array();
  for (const PackRow& row : rows) {
    // One object per map, in the order PackIndex writes the table rows. A map without a page has
    // null there, not an empty string.
    maps.push_back({{"file", row.file},
                    {"nodes", row.nodes},
                    {"links", row.links},
                    {"errors", row.errors},
                    {"warnings", row.warnings},
                    {"notes", row.notes},
                    {"page", row.page.empty() ? json(nullptr) : json(UrlOf(row.page))}});
  }
  json kinds = json::array();
  for (const KindInfo& info : FindingKinds()) kinds.push_back(std::string(info.name));
  json severities = json::array();
  // Listed by hand, the most severe first.
  for (Severity severity : {Severity::error, Severity::warning, Severity::note})
    severities.push_back(SeverityName(severity));
  return {{"maps", maps}, {"kinds", kinds}, {"severities", severities}};
}

}  // namespace

std::string PackIndex(const std::vector<PackRow>& rows, const std::string& summary) {
  std::string body;
  for (const PackRow& row : rows) body += RowHtml(row);
  // Escaped for a script element, so that a file name holding "</script>" cannot end it early.
  const std::string data = ScriptSafeJson(IndexData(rows));
  // FillTemplate looks for each placeholder only after the one before it: this list must keep the
  // template's order, and inserted text is not searched again. The rows come escaped from RowHtml,
  // the summary is escaped here.
  return FillTemplate(VIEW_PACK_TEMPLATE, {{"@STYLE@", VIEW_PACK_STYLE},
                                           {"@SUMMARY@", HtmlEscape(summary)},
                                           {"@ROWS@", body},
                                           {"@DATA@", data},
                                           {"@SCRIPT@", VIEW_PACK_SCRIPT}});
}

}  // namespace nodetools
