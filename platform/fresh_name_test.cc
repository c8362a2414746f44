/*
 * Checks that fresh names survive the round trip through builder and parser, that near misses are
 * refused, and that the clean-up deletes only what an ended process left for the one target. The
 * clean-up test runs on real files and real process numbers, so it needs a number that no longer
 * names a process.
 */
#include "platform/fresh_name.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace vuno::platform {
namespace {

// A process number that was just in use and now names no process.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  // Until it is waited for, the ended child is a zombie that kill still finds, and its files would
  // count as those of a living process.
  waitpid(child, &status, 0);
  return child;
}

TEST(FreshName, NamesAreReadBackOnlyInTheirExactForm) {
  EXPECT_EQ(FreshFileName("/bbs/vuno.cfg", 4711, 3, 0), "/bbs/vuno.cfg.new-4711-3-0");
  EXPECT_EQ(FreshFileMaker("vuno.cfg.new-4711-3-0", "vuno.cfg"), 4711);
  // The largest serial a 32-bit unsigned can hold; the refused names below include the next
  // number, 4294967296.
  EXPECT_EQ(FreshFileMaker("vuno.cfg.new-1-4294967295-99", "vuno.cfg"), 1);
  for (const char* other : {"vuno.cfg", "vuno.cfg.new-", "vuno.cfg.new-4711-3", "vuno.cfg.new-4711-3-0-1",
                            "vuno.cfg.new-4711-3-0~", "vuno.cfg.new-04711-3-0", "vuno.cfg.new--1-3-0",
                            "vuno.cfg.new-0-3-0", "vuno.cfg.new-+4711-3-0", "vuno.cfg.new-4711-3-x",
                            "vuno.cfg.new-99999999999999999999-3-0", "vuno.cfg.new-4711-4294967296-0",
                            "xvuno.cfg.new-4711-3-0", "vuno.cfg.old-4711-3-0", "stats.html.new-4711-3-0"}) {
    EXPECT_FALSE(FreshFileMaker(other, "vuno.cfg")) << other;
  }
  // With an empty target name every name would match the prefix, so the parser refuses it
  // outright.
  EXPECT_FALSE(FreshFileMaker(".new-4711-3-0", ""));
}

TEST(FreshName, OnlyTheTargetsFilesOfEndedProcessesAreRemoved) {
  testing::TempDir dir;
  const pid_t ended = EndedProcess();
  const std::string gone = "vuno.cfg.new-" + std::to_string(ended) + "-0-0";
  const std::string gone_too = "vuno.cfg.new-" + std::to_string(ended) + "-7-2";
  // Serves both as the list of entries to create and as what must be left afterwards.
  const std::set<std::string> kept = {
      "vuno.cfg",
      "vuno.cfg.new-" + std::to_string(getpid()) + "-0-0",         // this process's own
      "vuno.cfg.new-1-0-0",                                          // a process that exists
      "vuno.cfg.new-" + std::to_string(ended) + "-0-0.bak",          // not of the form
      "stats.html.new-" + std::to_string(ended) + "-0-0",            // another file's
      "vuno.cfg.new-" + std::to_string(ended) + "-1-1",              // a folder, not a file
  };
  for (const std::string& name : kept) {
    // This name parses and its maker has ended, so only the check for a plain file keeps the
    // folder.
    if (name.ends_with("-1-1")) {
      dir.MakeDir(name);
    } else {
      dir.WriteFile(name, "x");
    }
  }
  dir.WriteFile(gone, "half");
  dir.WriteFile(gone_too, "half");
  dir.WriteFile("sub/vuno.cfg.new-" + std::to_string(ended) + "-0-0", "another folder's");
  RemoveAbandonedFreshFiles(dir.Path("vuno.cfg"));
  std::set<std::string> expected = kept;
  expected.insert("sub");
  EXPECT_EQ(dir.Names(), expected);
  EXPECT_EQ(dir.Names("sub").size(), 1u);
}

}  // namespace
}  // namespace vuno::platform
