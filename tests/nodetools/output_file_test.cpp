// The output writer as a library: a refused read-back check leaves the old
// file as it was and nothing beside it, the check sees the bytes written,
// a replaced file keeps its permission bits, and a named temporary (where a
// file system has no unnamed ones) is removed when a signal stops the process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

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

}  // namespace
