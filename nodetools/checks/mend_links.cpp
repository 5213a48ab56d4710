// The closure of a finding's mend over the findings its links lead into.
#include "checks/mend_links.h"

#include <algorithm>
#include <set>
#include <utility>

namespace nodetools {

namespace {

bool Holds(const Finding& finding, int32_t slot) {
  return std::find(finding.slots.begin(), finding.slots.end(), slot) != finding.slots.end();
}

}  // namespace

std::vector<SuggestedLink> MendLinksOf(const MapReport& report, std::optional<int32_t> only) {
  const std::vector<Finding>& findings = report.findings;
  std::vector<char> taken(findings.size(), 0);
  for (std::size_t i = 0; i < findings.size(); i++) taken[i] = findings[i].mendable && (!only || Holds(findings[i], *only));
  for (bool grew = only.has_value(); grew;) {
    grew = false;
    for (std::size_t i = 0; i < findings.size(); i++) {
      if (!taken[i]) continue;
      for (const SuggestedLink& link : findings[i].suggested_links) {
        for (std::size_t j = 0; j < findings.size(); j++) {
          if (taken[j] || !findings[j].mendable) continue;
          if (!Holds(findings[j], link.from) && !Holds(findings[j], link.to)) continue;
          taken[j] = 1;
          grew = true;
        }
      }
    }
  }
  std::set<std::pair<int32_t, int32_t>> seen;
  std::vector<SuggestedLink> links;
  for (std::size_t i = 0; i < findings.size(); i++) {
    if (!taken[i]) continue;
    for (const SuggestedLink& link : findings[i].suggested_links) {
      if (seen.insert({link.from, link.to}).second) links.push_back(link);
    }
  }
  std::sort(links.begin(), links.end(),
            [](const SuggestedLink& a, const SuggestedLink& b) { return std::pair(a.from, a.to) < std::pair(b.from, b.to); });
  return links;
}

}  // namespace nodetools
