// What every program that starts SDL (this one does, for its windows and its sound) tells
// the leak checker of sanitised builds, seen where it counts: in a child process that
// reaches the check at its exit.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using TouchBlock = char* (*)();

// Where a fresh thread's block of the library lands, the thread ended.
uintptr_t BlockPageOffset(TouchBlock touch) {
  uintptr_t at = 0;
  std::thread([&] { at = reinterpret_cast<uintptr_t>(touch()); }).join();
  return at % 4096;
}

constexpr uintptr_t kAfterAHeader = 16;  // the block starts 16 bytes into a page
constexpr int kTries = 500;

// On an X display the GL driver that SDL's renderer loads keeps small thread-local blocks
// in the heap. A thread whose block starts 16 bytes into a page, alive when the program
// exits, must leave the leak check whole: no "Tracer caught signal 11", exit status 0.
TEST(LeakCheckTest, AThreadLocalBlockSixteenBytesIntoAPageLeavesTheLeakCheckWhole) {
  void* library = dlopen(NL_DYNAMIC_TLS_BLOCK, RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  const auto touch = reinterpret_cast<TouchBlock>(dlsym(library, "TouchBlock"));
  ASSERT_NE(touch, nullptr);
  int tries = 0;
  while (tries < kTries && BlockPageOffset(touch) != kAfterAHeader) ++tries;
  if (tries == kTries) GTEST_SKIP() << "no thread's block started 16 bytes into a page here";

  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::mutex m;
        std::condition_variable cv;
        for (int i = 0; i < kTries; ++i) {
          std::optional<uintptr_t> offset;
          std::thread t([&] {
            const uintptr_t at = reinterpret_cast<uintptr_t>(touch()) % 4096;
            std::unique_lock<std::mutex> lock(m);
            offset = at;
            cv.notify_all();
            // That one stays, as the driver's threads do, until the program ends.
            if (at == kAfterAHeader) cv.wait(lock, [] { return false; });
          });
          std::unique_lock<std::mutex> lock(m);
          cv.wait(lock, [&] { return offset.has_value(); });
          lock.unlock();
          if (*offset == kAfterAHeader) {
            t.detach();
            break;
          }
          t.join();
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
