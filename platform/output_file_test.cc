/*
 * Checks on real files that lines written by several threads are not mixed, that appending keeps
 * the old contents and that CloseAll stores what was still buffered.
 */
#include "platform/output_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

#include "testing/temp_dir.h"

namespace vuno::platform {
namespace {

TEST(OutputFile, WritesFromManyThreadsArriveWhole) {
  testing::TempDir dir;
  auto file = OutputFile::Open(dir.Path("log"), OutputFile::Mode::kCreate);
  ASSERT_NE(file, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Each line is a single Write; split over two calls, it could be torn by another thread.
      for (int i = 0; i < 5000; ++i) file->Write("thread " + std::to_string(t) + " line " + std::to_string(i) + "\n");
    });
  }
  for (auto& thread : threads) thread.join();
  file->Close();
  std::istringstream lines(dir.ReadFile("log"));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ASSERT_EQ(line.rfind("thread ", 0), 0u) << line;
    ++count;
  }
  EXPECT_EQ(count, 20000);
}

TEST(OutputFile, AppendKeepsAndCloseAllFlushes) {
  testing::TempDir dir;
  dir.WriteFile("log", "old\n");
  auto file = OutputFile::Open(dir.Path("log"), OutputFile::Mode::kAppend);
  file->Write("new\n");
  // The few bytes are far below the flush threshold, so only this call brings them to the file.
  OutputFile::CloseAll();
  file->Write("dropped\n");
  EXPECT_EQ(dir.ReadFile("log"), "old\nnew\n");
  EXPECT_EQ(OutputFile::Open(dir.Path("no/such/dir/log"), OutputFile::Mode::kCreate), nullptr);
}

}  // namespace
}  // namespace vuno::platform
