// Named mutexes: names and codes, per-thread recursive ownership, time-outs,
// and an owner that is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "doscalls.h"
#include "os2test.h"

namespace {

class MutexTest : public ::testing::Test {
 protected:
  os2test::TempRoot root;
  std::string readyFile() const { return root.dir() + "/ready"; }
};

// Runs fn on another thread and returns its result.
template <typename Fn>
APIRET OnOtherThread(Fn fn) {
  APIRET rc = 0;
  std::thread t([&] { rc = fn(); });
  t.join();
  return rc;
}

}  // namespace

// Opens the mutex args[0], takes it, says so in the file args[1] and waits
// to be killed.
OS2TEST_CHILD(mutex_take_and_wait) {
  HMTX h = 0;
  if (DosOpenMutexSem(args[0].c_str(), &h) != NO_ERROR) return 2;
  if (DosRequestMutexSem(h, SEM_INDEFINITE_WAIT) != NO_ERROR) return 3;
  os2test::writeFile(args[1], "owned");
  for (;;) pause();
}

// Opens the mutex args[0] and takes and gives it back within 20 seconds.
OS2TEST_CHILD(mutex_take_release) {
  HMTX h = 0;
  if (DosOpenMutexSem(args[0].c_str(), &h) != NO_ERROR) return 2;
  if (DosRequestMutexSem(h, 20000) != NO_ERROR) return 3;
  return DosReleaseMutexSem(h) == NO_ERROR && DosCloseMutexSem(h) == NO_ERROR ? 0 : 4;
}

TEST_F(MutexTest, NamesAndCodes) {
  HMTX a = 0, b = 0;
  ASSERT_EQ(DosCreateMutexSem("\\SEM32\\Lock.One", &a, 0, FALSE), NO_ERROR);
  EXPECT_NE(a, 0u);
  EXPECT_EQ(DosCreateMutexSem("\\sem32\\LOCK.ONE", &b, 0, FALSE), ERROR_DUPLICATE_NAME);
  ASSERT_EQ(DosOpenMutexSem("/SEM32/lock.one", &b), NO_ERROR);
  EXPECT_EQ(b, a);  // one handle per mutex and process, opened twice
  EXPECT_EQ(DosOpenMutexSem("\\SEM32\\Lock.Two", &b), ERROR_SEM_NOT_FOUND);
  EXPECT_EQ(DosOpenMutexSem("\\SHAREMEM\\Lock.One", &b), ERROR_INVALID_NAME);
  EXPECT_EQ(DosCreateMutexSem(("\\SEM32\\" + std::string(249, 'x')).c_str(), &b, 0, FALSE),
            ERROR_FILENAME_EXCED_RANGE);

  EXPECT_EQ(DosCloseMutexSem(a), NO_ERROR);
  EXPECT_EQ(DosRequestMutexSem(a, SEM_IMMEDIATE_RETURN), NO_ERROR);  // still open once
  EXPECT_EQ(DosCloseMutexSem(a), ERROR_SEM_BUSY);                     // owned by this thread
  EXPECT_EQ(DosReleaseMutexSem(a), NO_ERROR);
  EXPECT_EQ(DosCloseMutexSem(a), NO_ERROR);
  EXPECT_EQ(DosCloseMutexSem(a), ERROR_INVALID_HANDLE);
  // The last close discards the name.
  EXPECT_EQ(DosOpenMutexSem("\\SEM32\\Lock.One", &b), ERROR_SEM_NOT_FOUND);
  EXPECT_EQ(DosCreateMutexSem("\\SEM32\\Lock.One", &b, 0, FALSE), NO_ERROR);
}

TEST_F(MutexTest, OwnershipIsPerThreadAndRecursive) {
  for (const char* name : {"\\SEM32\\Recursive", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(name ? name : "unnamed");
    HMTX h = 0;
    ASSERT_EQ(DosCreateMutexSem(name, &h, 0, TRUE), NO_ERROR);  // created owned
    EXPECT_EQ(DosRequestMutexSem(h, SEM_INDEFINITE_WAIT), NO_ERROR);
    EXPECT_EQ(OnOtherThread([&] { return DosRequestMutexSem(h, SEM_IMMEDIATE_RETURN); }),
              ERROR_TIMEOUT);
    EXPECT_EQ(OnOtherThread([&] { return DosRequestMutexSem(h, 30); }), ERROR_TIMEOUT);
    EXPECT_EQ(OnOtherThread([&] { return DosReleaseMutexSem(h); }), ERROR_NOT_OWNER);
    EXPECT_EQ(DosReleaseMutexSem(h), NO_ERROR);
    // Still owned once: a waiting thread gets it only after the last release.
    std::atomic<bool> got{false};
    std::thread waiter([&] {
      got = DosRequestMutexSem(h, SEM_INDEFINITE_WAIT) == NO_ERROR;
      DosReleaseMutexSem(h);
    });
    EXPECT_FALSE(os2test::waitFor([&] { return got.load(); }, std::chrono::milliseconds(100)));
    EXPECT_EQ(DosReleaseMutexSem(h), NO_ERROR);
    waiter.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(DosReleaseMutexSem(h), ERROR_NOT_OWNER);
    EXPECT_EQ(DosCloseMutexSem(h), NO_ERROR);
  }
}

TEST_F(MutexTest, KilledOwnerPassesTheMutexOn) {
  HMTX h = 0;
  ASSERT_EQ(DosCreateMutexSem("\\SEM32\\Startup", &h, 0, FALSE), NO_ERROR);
  pid_t owner = os2test::spawnChild("mutex_take_and_wait", {"\\SEM32\\STARTUP", readyFile()});
  ASSERT_TRUE(os2test::waitFor([&] { return os2test::fileExists(readyFile()); }));
  EXPECT_EQ(DosRequestMutexSem(h, SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);

  kill(owner, SIGKILL);
  EXPECT_EQ(os2test::waitExit(owner), 128 + SIGKILL);
  // The next request learns of the death and owns the mutex.
  EXPECT_EQ(DosRequestMutexSem(h, 20000), ERROR_SEM_OWNER_DIED);
  pid_t next = os2test::spawnChild("mutex_take_release", {"\\SEM32\\Startup"});
  EXPECT_EQ(DosReleaseMutexSem(h), NO_ERROR);
  EXPECT_EQ(DosReleaseMutexSem(h), ERROR_NOT_OWNER);
  // And another process gets it after that.
  EXPECT_EQ(os2test::waitExit(next), 0);
  EXPECT_EQ(DosRequestMutexSem(h, SEM_IMMEDIATE_RETURN), NO_ERROR);
  EXPECT_EQ(DosReleaseMutexSem(h), NO_ERROR);
  EXPECT_EQ(DosCloseMutexSem(h), NO_ERROR);
}

// Creates the mutex args[0], takes it, says so in the file args[1] and waits
// to be killed.
OS2TEST_CHILD(mutex_create_take_and_wait) {
  HMTX h = 0;
  if (DosCreateMutexSem(args[0].c_str(), &h, 0, TRUE) != NO_ERROR) return 2;
  os2test::writeFile(args[1], "owned");
  for (;;) pause();
}

// A name whose users are all gone (closed, or killed while owning it) is free
// again, and creating it gives a new mutex that nobody owns.
TEST_F(MutexTest, ANameWithoutUsersMakesANewMutex) {
  pid_t owner = os2test::spawnChild("mutex_create_take_and_wait", {"\\SEM32\\Again", readyFile()});
  ASSERT_TRUE(os2test::waitFor([&] { return os2test::fileExists(readyFile()); }));
  kill(owner, SIGKILL);
  EXPECT_EQ(os2test::waitExit(owner), 128 + SIGKILL);
  HMTX h = 0;
  EXPECT_EQ(DosOpenMutexSem("\\SEM32\\Again", &h), ERROR_SEM_NOT_FOUND);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(DosCreateMutexSem("\\SEM32\\AGAIN", &h, 0, FALSE), NO_ERROR) << round;
    EXPECT_EQ(DosRequestMutexSem(h, SEM_IMMEDIATE_RETURN), NO_ERROR) << "not owned, no owner died";
    EXPECT_EQ(DosReleaseMutexSem(h), NO_ERROR);
    HMTX other = 0;
    EXPECT_EQ(DosCreateMutexSem("\\SEM32\\AGAIN", &other, 0, FALSE), ERROR_DUPLICATE_NAME);
    EXPECT_EQ(DosCloseMutexSem(h), NO_ERROR);
    EXPECT_EQ(DosOpenMutexSem("\\SEM32\\Again", &h), ERROR_SEM_NOT_FOUND) << round;
  }
}
