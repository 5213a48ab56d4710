// Finds ".nodetools-PID-N.tmp" names in a folder and asks whether PID runs.
#include "output/left_temporaries.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace nodetools {

namespace {

// Each entry's name goes through ProcessOf, which gives 0 for any other shape, then Ended; regular
// files whose process is gone are unlinked. A failure skips the entry or ends the scan, so the
// result lists just what was removed.
bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process of a temporary's name; 0 when the name is not one.
long ProcessOf(std::string_view name) {
  constexpr std::string_view prefix = ".nodetools-", suffix = ".tmp";
  if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) return 0;
  name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const std::size_t dash = name.find('-');
  // For ".nodetools-12-3.tmp" the name is now "12-3", giving 12; "12-3-4" is refused, as "3-4" is
  // not all digits.
  if (dash == std::string_view::npos || !AllDigits(name.substr(0, dash)) || !AllDigits(name.substr(dash + 1))) return 0;
  long process = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + dash, process);
  // kill takes 0 and negative numbers as process groups, and pid_t could not hold a larger value.
  if (error != std::errc() || process <= 0 || process > INT_MAX) return 0;
  return process;
}

// Signal 0 only probes; EPERM means the process exists, so it counts as running.
bool Ended(long process) { return kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH; }

}  // namespace

std::vector<LeftTemporary> RemoveLeftTemporaries(const std::string& folder) {
  std::vector<LeftTemporary> removed;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const long process = ProcessOf(it->path().filename().native());
    if (process == 0 || process == getpid() || !Ended(process)) continue;
    const std::string file = it->path().filename().string();
    const std::string name = folder == "." ? file : it->path().string();
    struct stat status {};
    // lstat looks at a symbolic link itself, so a link with such a name stays.
    if (lstat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    if (unlink(name.c_str()) == 0) removed.push_back({name, process});
  }
  return removed;
}

}  // namespace nodetools
