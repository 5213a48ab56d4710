// nodetools git-setup: makes git show node files as text (a textconv of
// `export --format text`), merge them by slot (`merge` as a merge driver)
// and review a change in the browser (`git difftool -t tzk`, the review page
// of `view`), in the repository or, with --global, for the user. git runs
// from an argument vector here; only the commands written into git's
// config reach a shell, git's own, with this program's path quoted.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "commands/command_support.h"
#include "commands/commands.h"
#include "edit/map_file.h"
#include "format/quoted_name.h"
#include "output/output_file.h"
#include "stdout_check.h"

// POSIX leaves this declaration to the program; glibc makes it only under _GNU_SOURCE.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace nodetools {

namespace {

namespace fs = std::filesystem;

constexpr const char* ATTRIBUTES_LINE = "*.tzk diff=tzk merge=tzk";
constexpr std::size_t LARGEST_ATTRIBUTES = std::size_t{16} << 20;

struct GitSetupSettings {
  bool global = false;
};

int Fail(const std::string& message) { return nodetools::Fail("git-setup", message); }

struct GitRun {
  int status = -1;     // git's exit status; -1 when it could not be run or was killed
  std::string output;  // its standard output
};

std::string ReadAll(int fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  return text;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `git ARGUMENTS...` found on PATH, without a shell; its standard
// error goes to ours.
GitRun RunGit(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "git");
  std::vector<char*> argv;
  for (std::string& word : arguments) argv.push_back(word.data());
  argv.push_back(nullptr);
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  pid_t pid = 0;
  std::fflush(nullptr);
  const int spawned = posix_spawnp(&pid, "git", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  GitRun run;
  if (spawned == 0) {
    run.output = ReadAll(pipe_ends[0]);
    run.status = WaitFor(pid);
  }
  close(pipe_ends[0]);
  return run;
}

// git's output without the one end it gives a value: a path may itself
// end in a newline or a carriage return.
std::string WithoutEnd(std::string text, char end) {
  if (!text.empty() && text.back() == end) text.pop_back();
  return text;
}

// A word for a POSIX shell: in single quotes, each ' written as '\''.
std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The attributes file git reads for the user: core.attributesFile, or
// $XDG_CONFIG_HOME/git/attributes, or ~/.config/git/attributes.
// Only the user's own config counts: a repository's core.attributesFile is
// that repository's.
std::variant<fs::path, std::string> UserAttributesFile() {
  const GitRun set = RunGit({"config", "--global", "-z", "--type=path", "--get", "core.attributesFile"});
  const std::string value = WithoutEnd(set.output, '\0');
  if (set.status == 0 && !value.empty()) return fs::path(value);
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && *xdg != '\0') return fs::path(xdg) / "git" / "attributes";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::string("HOME is not set: no place for the user's git attributes");
  return fs::path(home) / ".config" / "git" / "attributes";
}

// The repository's .gitattributes at the top of its work tree.
std::variant<fs::path, std::string> RepositoryAttributesFile() {
  const GitRun top = RunGit({"rev-parse", "--show-toplevel"});
  const std::string folder = WithoutEnd(top.output, '\n');
  if (top.status != 0 || folder.empty()) {
    return std::string("not in a git work tree (--global sets up git for the user instead)");
  }
  return fs::path(folder) / ".gitattributes";
}

bool HoldsLine(const std::string& text, const std::string& line) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string candidate = text.substr(begin, end - begin);
    while (!candidate.empty() && (candidate.back() == '\r' || candidate.back() == ' ' || candidate.back() == '\t')) {
      candidate.pop_back();
    }
    if (candidate == line) return true;
    begin = end + 1;
  }
  return false;
}

// A symbolic link is not written through: its target may be anywhere (out
// of the work tree, another user's file).
std::optional<std::string> LinkRefusal(const fs::path& file) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(file, error))) return std::nullopt;
  return QuotedName(file.string()) + " is a symbolic link; nothing set up (add the line " + ATTRIBUTES_LINE +
         " to the file it leads to yourself, or replace the link with a file)";
}

// Adds the attributes line to the file unless it holds it already, and
// says which; why nothing could be done.
std::optional<std::string> AddAttributesLine(const fs::path& file) {
  std::string text;
  std::error_code error;
  if (fs::exists(fs::symlink_status(file, error))) {
    auto read = ReadWholeFile(file.string(), LARGEST_ATTRIBUTES);
    if (auto* failure = std::get_if<std::string>(&read)) return *failure;
    text = std::move(std::get<FileContents>(read).bytes);
  } else if (file.has_parent_path()) {
    fs::create_directories(file.parent_path(), error);
  }
  const std::string name = QuotedName(file.string());
  if (HoldsLine(text, ATTRIBUTES_LINE)) {
    std::printf("%s already holds %s\n", name.c_str(), ATTRIBUTES_LINE);
    return std::nullopt;
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  text.append(ATTRIBUTES_LINE).append("\n");
  if (auto why = WriteWholeFile(file.string(), text)) return "cannot write " + name + ": " + *why;
  std::printf("added %s to %s\n", ATTRIBUTES_LINE, name.c_str());
  return std::nullopt;
}

int RunGitSetup(const GitSetupSettings& settings) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return Fail("cannot find this program's own path: " + error.message());
  auto attributes = settings.global ? UserAttributesFile() : RepositoryAttributesFile();
  if (auto* problem = std::get_if<std::string>(&attributes)) return Fail(*problem);
  if (auto refusal = LinkRefusal(std::get<fs::path>(attributes))) return Fail(*refusal);
  const std::string program = ShellQuoted(self.string());
  const std::string scope = settings.global ? "--global" : "--local";
  const std::vector<std::pair<std::string, std::string>> values{
      {"diff.tzk.textconv", program + " export --format text --textconv"},
      {"merge.tzk.name", "nodetools merge of node files by slot"},
      {"merge.tzk.driver", program + " merge %O %A %B -o %A --path %P"},
      {"difftool.tzk.cmd", program + " view \"$LOCAL\" \"$REMOTE\" --difftool \"$MERGED\""}};
  for (const auto& [key, value] : values) {
    if (RunGit({"config", scope, key, value}).status != 0) return Fail("git config " + scope + " " + key + " failed");
    std::printf("%s config: %s = %s\n", settings.global ? "user" : "repository", key.c_str(), value.c_str());
  }
  if (auto failure = AddAttributesLine(std::get<fs::path>(attributes))) return Fail(*failure);
  return FinishOutput();
}

}  // namespace

void AddGitSetupCommand(CLI::App& subcommand, int& exit_status) {
  auto settings = std::make_shared<GitSetupSettings>();
  CLI::App* command = &subcommand;
  command->add_flag("--global", settings->global,
                    "Set up git for the user (~/.gitconfig and the user's attributes file)");
  command->footer(
      "Sets diff.tzk.textconv, merge.tzk.name, merge.tzk.driver and difftool.tzk.cmd, and adds\n"
      "'*.tzk diff=tzk merge=tzk' to .gitattributes once. See docs/git.md.\n");
  command->callback([settings, &exit_status] { exit_status = RunGitSetup(*settings); });
}

}  // namespace nodetools
