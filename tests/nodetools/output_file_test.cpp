// The output writer as a library: a refused read-back check leaves the old
// file as it was and nothing beside it, the check sees the bytes written,
// a replaced file keeps its permission bits, a named temporary (where a
// file system has no unnamed ones) is removed when a signal stops the
// process, the replaced file kept under another name or, when that name
// cannot be written, put back; and the lock of a file, taken, released and
// removed by a signal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <variant>

#include "output/file_lock.h"
#include "output/output_file.h"
#include "output/removal_on_signal.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

TEST(OutputFile, ARefusedCheckLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("map.tzk");
  ASSERT_FALSE(nodetools::WriteWholeFile(path, "old"));
  std::string seen;
  const auto why = nodetools::WriteWholeFile(path, "new bytes", [&](std::string_view bytes) {
    seen = bytes;
    return std::optional<std::string>("read back wrong");
  });
  EXPECT_EQ(why, "read back wrong");
  EXPECT_EQ(seen, "new bytes");
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"map.tzk"});
}

TEST(OutputFile, AReplacedFileKeepsItsPermissionBits) {
  TempDir dir;
  const std::string path = dir.File("page.html");
  ASSERT_FALSE(nodetools::WriteWholeFile(path, "one"));
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_FALSE(nodetools::WriteWholeFile(path, "two", [](std::string_view) { return std::nullopt; }));
  EXPECT_EQ(ReadFile(path), "two");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(OutputFile, AReplacedFileKeepsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  TempDir dir;
  const std::string path = dir.File("map.tzk");
  ASSERT_FALSE(nodetools::WriteWholeFile(path, "one"));
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  ASSERT_FALSE(nodetools::WriteWholeFile(path, "two"));
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(ReadFile(path), "two");
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
}

TEST(OutputFile, ANamedTemporaryGoesWithTheSignal) {
  TempDir dir;
  const std::string name = dir.File(".nodetools-1-0.tmp");
  const RunResult run = RunInChild([&] {
    std::fclose(std::fopen(name.c_str(), "w"));
    nodetools::RemoveOnSignal(name);
    std::raise(SIGTERM);
  });
  EXPECT_EQ(run.status, -1) << "the child was not stopped by the signal";
  EXPECT_TRUE(dir.List().empty());
}

// Writes `bytes` to `path`, keeping the file it replaces as `kept`.
std::pair<std::optional<std::string>, bool> WriteKeeping(const std::string& path, std::string_view bytes,
                                                         const std::string& kept, std::string_view old) {
  nodetools::OutputFile file(path);
  file.Write(bytes);
  const nodetools::KeptFile keep{kept, old};
  auto why = file.Commit({}, &keep);
  return {why, file.KeepFailed()};
}

TEST(OutputFile, TheReplacedFileIsKeptOrPutBack) {
  TempDir dir;
  const std::string path = dir.File("map.tzk"), backup = dir.File("map.tzk.bak");
  ASSERT_FALSE(nodetools::WriteWholeFile(path, "old"));
  EXPECT_EQ(WriteKeeping(path, "new", backup, "old"), std::make_pair(std::optional<std::string>(), false));
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(ReadFile(backup), "old");
  // A folder in the way of the kept name: nothing changes, nothing is left beside.
  fs::remove(backup);
  fs::create_directory(backup);
  EXPECT_EQ(WriteKeeping(path, "newer", backup, "new"),
            std::make_pair(std::optional<std::string>("Is a directory"), true));
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_TRUE(fs::is_empty(backup));
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"map.tzk", "map.tzk.bak"}));
}

TEST(FileLock, HeldWhileItLivesAndNamesItsProcess) {
  TempDir dir;
  const std::string path = dir.File("map.tzk");
  {
    auto taken = nodetools::FileLock::Take(path);
    ASSERT_TRUE(std::holds_alternative<nodetools::FileLock>(taken));
    EXPECT_EQ(std::get<nodetools::FileLock>(taken).Name(), path + ".lock");
    EXPECT_TRUE(std::get<nodetools::FileLock>(taken).Covers(path));
    EXPECT_EQ(ReadFile(path + ".lock").rfind(std::to_string(getpid()) + " ", 0), 0u);
  }
  EXPECT_TRUE(dir.List().empty());
  // A device is written into directly: no lock beside it.
  auto device = nodetools::FileLock::Take("/dev/null");
  ASSERT_TRUE(std::holds_alternative<nodetools::FileLock>(device));
  EXPECT_EQ(std::get<nodetools::FileLock>(device).Name(), "");
  EXPECT_FALSE(fs::exists("/dev/null.lock"));
}

TEST(FileLock, GoesWithTheSignal) {
  TempDir dir;
  const RunResult run = RunInChild([&] {
    auto taken = nodetools::FileLock::Take(dir.File("map.tzk"));
    if (std::holds_alternative<nodetools::FileLock>(taken)) std::raise(SIGTERM);
  });
  EXPECT_EQ(run.status, -1) << "the child was not stopped by the signal";
  EXPECT_TRUE(dir.List().empty());
}

TEST(FileLock, ALongNameGetsALockThatFits) {
  const std::string name = std::string(254, 'a');
  const std::string lock = fs::path(nodetools::LockNameFor("/x/" + name)).filename().string();
  const std::string other = fs::path(nodetools::LockNameFor("/x/" + name.substr(0, 253) + "b")).filename().string();
  EXPECT_LE(lock.size(), 255u);
  EXPECT_NE(lock, other);
  EXPECT_EQ(nodetools::LockNameFor("/x/" + std::string(250, 'a')), "/x/" + std::string(250, 'a') + ".lock");
}

}  // namespace
