// The user profile: binary values kept exactly, names lists, delete
// semantics, damaged files refused, and updates that are whole and never
// lost when writers crash or run side by side.
#include <signal.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PmTest.h"
#include "pmshapi.h"

using namespace pmtest;

namespace {

// Builds a string from byte values, so values holding NULs, 0xFF or control bytes can be written
// as literals.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

// A child writes 4 MiB values, each all one byte, for ever: a kill lands
// in the middle of a write.
OS2TEST_CHILD(big_writer) {
  std::string value(4 << 20, '\0');
  for (int i = 1;; ++i) {
    // The fill byte changes every round (1, 2, … 255, 0, 1, …), so a value stitched together from
    // two rounds would hold more than one byte value.
    std::memset(value.data(), i & 0xFF, value.size());
    // The loop ends only by the kill or by a failed write, which exits with 2.
    if (!PrfWriteProfileData(HINI_USERPROFILE, "Big", "value", value.data(), value.size())) return 2;
  }
}

// A child writes its own keys, one write each.
OS2TEST_CHILD(key_writer) {
  for (int i = 0; i < 40; ++i) {
    // args[0] is the writer's own name, so the four writers' keys never collide; each key is
    // written with itself as its value.
    std::string key = args[0] + "-" + std::to_string(i);
    if (!PrfWriteProfileString(HINI_USERPROFILE, "Shared", key.c_str(), key.c_str())) return 2;
  }
  return 0;
}

class Profile : public PmFixture {
 protected:
  void SetUp() override {
    PmFixture::SetUp();
    // Cleared so each test uses the default files C:\OS2\OS2.INI and C:\OS2\OS2SYS.INI unless it
    // sets a path itself.
    unsetenv("USER_INI");
    unsetenv("SYSTEM_INI");
  }
  // The value as the profile answers it; "<none>" when the query fails.
  std::string Read(HINI hini, PCSZ app, PCSZ key) {
    // A size call that succeeded without setting the size would show as this odd number, not as an
    // empty value.
    ULONG size = 0xDEAD;
    if (!PrfQueryProfileSize(hini, app, key, &size)) return "<none>";
    // Four guard bytes past the size show whether the data query writes beyond the length it was
    // given.
    std::string out(size + 4, '#');
    ULONG got = size;
    // "<short>" separates a value the size query found but the data query cut from one that is not
    // there at all.
    if (!PrfQueryProfileData(hini, app, key, out.data(), &got) || got != size) return "<short>";
    EXPECT_EQ(out.substr(size), "####") << "nothing written past the size";
    return out.substr(0, size);
  }
  bool Write(PCSZ app, PCSZ key, const std::string& v) {
    return PrfWriteProfileData(HINI_USERPROFILE, app, key, const_cast<char*>(v.data()), v.size());
  }
  ERRORID LastError() { return WinGetLastError(hab); }
  std::string UserFile() { return root->host("C:\\OS2\\OS2.INI"); }
};

}  // namespace

TEST_F(Profile, BinaryValuesComeBackExactlyAndNamesAreListed) {
  // i*7 cut to a char runs through all 256 byte values before repeating, since 7 is odd, so every
  // byte value appears many times in the 300000 bytes.
  std::string big(300000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  struct {
    const char* app;
    const char* key;
    std::string value;
  } cases[] = {
      {"PMWP_ASSOC_FILTER", "*.INF", Bytes({'3', '3', '3', 0, '1', '1', '1', 0, 0})},
      {"PMWP_ASSOC_FILTER", "*.HLP", Bytes({0})},
      {"PMWP_ASSOC_FILTER", "*.inf", std::string()},  // names count case; an empty value is a value
      {"Bytes", "all", Bytes({0, 0xFF, 0x80, '\r', '\n', 0x1A, 0})},
      {"Bytes", "big", big},
  };
  // All writes go first and all reads after, so a later write that spoiled an earlier value would
  // show.
  for (auto& c : cases) ASSERT_TRUE(Write(c.app, c.key, c.value)) << c.key;
  for (auto& c : cases) EXPECT_EQ(Read(HINI_USERPROFILE, c.app, c.key), c.value) << c.key;
  EXPECT_TRUE(std::filesystem::exists(UserFile())) << "C:\\OS2\\OS2.INI without USER_INI";

  // Names come sorted by byte value, each with its NUL, then one more NUL: "Bytes\0" (6) +
  // "PMWP_ASSOC_FILTER\0" (18) + 1 = 25.
  EXPECT_EQ(Read(HINI_USERPROFILE, nullptr, nullptr), std::string("Bytes\0PMWP_ASSOC_FILTER\0\0", 25));
  // Uppercase sorts before lowercase, so "*.INF" comes before "*.inf": three names of 6 bytes each
  // plus the final NUL make 19.
  EXPECT_EQ(Read(HINI_USERPROFILE, "PMWP_ASSOC_FILTER", nullptr), std::string("*.HLP\0*.INF\0*.inf\0\0", 19));

  // A buffer smaller than the value gets its first bytes.
  char part[4] = {};
  // The buffer length is 3 against a 7-byte value: the first 3 bytes are copied and the length
  // stays 3.
  ULONG size = 3;
  EXPECT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "Bytes", "all", part, &size));
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(std::string(part, 3), Bytes({0, 0xFF, 0x80}));

  // Strings: written with their NUL, read up to it, cut to the buffer.
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "Text", "k", "Pellora"));
  // Read goes through the data query, which returns the NUL the string was written with: 8 bytes.
  EXPECT_EQ(Read(HINI_USERPROFILE, "Text", "k"), std::string("Pellora\0", 8));
  char text[5];
  // Five bytes of buffer take 4 characters and the NUL; the count returned includes the NUL.
  EXPECT_EQ(PrfQueryProfileString(HINI_USERPROFILE, "Text", "k", "def", text, sizeof text), 5u);
  EXPECT_STREQ(text, "Pell");
  // A missing key gives the default: "def" plus its NUL is 4.
  EXPECT_EQ(PrfQueryProfileString(HINI_USERPROFILE, "Text", "none", "def", text, sizeof text), 4u);
  EXPECT_STREQ(text, "def");
  // With no default a missing key returns 0 and writes nothing.
  EXPECT_EQ(PrfQueryProfileString(HINI_USERPROFILE, "Text", "none", nullptr, text, sizeof text), 0u);
}

TEST_F(Profile, UserIniNamesTheFileAndTheSystemProfileIsApart) {
  root->mkdirs("D:\\Prof");
  // Written in lowercase while the folder was made as D:\Prof: the platform path still has to
  // reach that folder.
  setenv("USER_INI", "d:\\prof\\user.ini", 1);
  ASSERT_TRUE(Write("App", "key", "user"));
  EXPECT_TRUE(std::filesystem::exists(root->host("D:\\Prof\\user.ini")));
  EXPECT_FALSE(std::filesystem::exists(UserFile()));
  ASSERT_TRUE(PrfWriteProfileData(HINI_SYSTEMPROFILE, "App", "key", const_cast<char*>("sys"), 3));
  ASSERT_TRUE(PrfWriteProfileData(HINI_SYSTEMPROFILE, "App", "only", const_cast<char*>("sys"), 3));
  EXPECT_TRUE(std::filesystem::exists(root->host("C:\\OS2\\OS2SYS.INI")));
  EXPECT_EQ(Read(HINI_USERPROFILE, "App", "key"), "user");
  EXPECT_EQ(Read(HINI_SYSTEMPROFILE, "App", "key"), "sys");
  // The merged profile adds system keys with insert, which never overwrites, so the user's value
  // wins; "only" exists only in the system file.
  EXPECT_EQ(Read(HINI_PROFILE, "App", "key"), "user") << "both: the user's entry first";
  EXPECT_EQ(Read(HINI_PROFILE, "App", "only"), "sys");
  // The merged handle can be read but never written.
  EXPECT_FALSE(PrfWriteProfileData(HINI_PROFILE, "App", "key", const_cast<char*>("x"), 1));
  EXPECT_EQ(LastError(), MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_INI_FILE_HANDLE));
  EXPECT_EQ(Read(12345, "App", "key"), "<none>");

  // A folder that does not exist: reading gives an empty profile, but writing has nowhere to put
  // the file.
  setenv("USER_INI", "D:\\Missing\\user.ini", 1);
  EXPECT_EQ(Read(HINI_USERPROFILE, "App", "key"), "<none>") << "a profile not written yet is empty";
  EXPECT_FALSE(Write("App", "key", "x"));
  EXPECT_EQ(LastError(), MAKEERRORID(SEVERITY_ERROR, PMERR_INI_WRITE_FAIL));
}

TEST_F(Profile, NullDataDeletesAKeyAndNullKeyAnApplication) {
  ASSERT_TRUE(Write("A", "one", "1"));
  ASSERT_TRUE(Write("A", "two", "2"));
  ASSERT_TRUE(Write("B", "one", "1"));

  EXPECT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "A", "one", nullptr, 0));
  EXPECT_EQ(Read(HINI_USERPROFILE, "A", "one"), "<none>");
  // The error is the one the failed size query inside Read left.
  EXPECT_EQ(LastError(), MAKEERRORID(SEVERITY_ERROR, PMERR_NOT_IN_IDX));
  EXPECT_EQ(Read(HINI_USERPROFILE, "A", "two"), "2");
  EXPECT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "A", "two", nullptr));
  // Deleting the last key of A removes A itself, so listing its keys fails.
  EXPECT_EQ(Read(HINI_USERPROFILE, "A", nullptr), "<none>") << "an application lives only with keys";

  // A null key deletes the whole application; the data given is ignored.
  EXPECT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "B", nullptr, const_cast<char*>("x"), 1));
  // With no application left, the names list is only its final NUL.
  EXPECT_EQ(Read(HINI_USERPROFILE, nullptr, nullptr), std::string(1, '\0'));
  // B is already gone: a delete of what is not there still returns TRUE.
  EXPECT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "B", nullptr, nullptr, 0)) << "nothing to delete";

  EXPECT_FALSE(Write(nullptr, "k", "v"));
  EXPECT_EQ(LastError(), MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_PARAMETER));
  EXPECT_FALSE(Write("A", "", "v"));
}

TEST_F(Profile, ADamagedFileIsAnErrorAndIsNeverWrittenOver) {
  ASSERT_TRUE(Write("App", "key", "value"));
  ASSERT_TRUE(Write("App", "other", Bytes({0, 1, 2})));
  const std::string good = os2test::readFile(UserFile());
  std::vector<std::string> damaged;
  // Every proper prefix, the empty file included: an existing empty file fails the signature
  // check, unlike a missing file.
  for (size_t n = 0; n < good.size(); ++n) damaged.push_back(good.substr(0, n));  // every cut
  // Decoding must end exactly at the last byte, so one extra byte is damage.
  damaged.push_back(good + '\0');                                              // a byte too many
  std::string bad = good;
  // Offset 8 is the first byte of the 32-bit application count, right after the 8-byte signature.
  bad[8] = 9;  // more applications than there are
  damaged.push_back(bad);
  bad = good;
  // Offset 12 starts the first application's name length; its byte 3 is set to 0x7F.
  bad[12 + 3] = 0x7F;  // a name length far past the end
  damaged.push_back(bad);
  bad = good;
  bad[0] = 'X';
  damaged.push_back(bad);

  for (const auto& bytes : damaged) {
    os2test::writeFile(UserFile(), bytes);
    EXPECT_EQ(Read(HINI_USERPROFILE, "App", "key"), "<none>") << bytes.size();
    EXPECT_EQ(LastError(), MAKEERRORID(SEVERITY_ERROR, PMERR_INI_FILE_CORRUPT)) << bytes.size();
    // Write sees the decode fail inside the update and leaves the file untouched.
    EXPECT_FALSE(Write("App", "key", "new")) << bytes.size();
    EXPECT_EQ(LastError(), MAKEERRORID(SEVERITY_ERROR, PMERR_INI_FILE_CORRUPT));
    EXPECT_EQ(os2test::readFile(UserFile()), bytes) << "left as it was";
  }
}

TEST_F(Profile, AFailedWriteLeavesTheOldFile) {
  ASSERT_TRUE(Write("App", "key", "old"));
  const std::string before = os2test::readFile(UserFile());
  // The temporary file cannot be made: the profile stays whole.
  std::filesystem::create_directory(UserFile() + ".$$$");
  EXPECT_FALSE(Write("App", "key", "new"));
  EXPECT_EQ(os2test::readFile(UserFile()), before);
  std::filesystem::remove(UserFile() + ".$$$");
  // A read-only profile is not replaced.
  ::chmod(UserFile().c_str(), 0444);
  EXPECT_FALSE(Write("App", "key", "new"));
  EXPECT_EQ(Read(HINI_USERPROFILE, "App", "key"), "old");
  ::chmod(UserFile().c_str(), 0644);
  EXPECT_TRUE(Write("App", "key", "new"));
  EXPECT_EQ(Read(HINI_USERPROFILE, "App", "key"), "new");
}

TEST_F(Profile, AWriterKilledMidWriteLeavesAWholeProfile) {
  ASSERT_TRUE(Write("Keep", "k", "kept"));
  // The temporary name UpdateFile writes before renaming over the profile.
  const std::string tmp = UserFile() + ".$$$";
  for (int round = 0; round < 3; ++round) {
    pid_t child = os2test::spawnChild("big_writer");
    // The temporary file exists only while a write is under way.
    ASSERT_TRUE(os2test::waitFor([&] { return std::filesystem::exists(tmp); }));
    ::kill(child, SIGKILL);
    // waitExit reports a death by signal as 128 plus the signal number.
    EXPECT_EQ(os2test::waitExit(child), 128 + SIGKILL);

    std::string v = Read(HINI_USERPROFILE, "Big", "value");
    if (v != "<none>") {  // the first write may not have been renamed yet
      ASSERT_EQ(v.size(), 4u << 20);
      // Every byte equal to the first: the value came whole from one round.
      EXPECT_EQ(v.find_first_not_of(v[0]), std::string::npos) << "one whole value";
    }
    EXPECT_EQ(Read(HINI_USERPROFILE, "Keep", "k"), "kept");
    // The dead writer's lock went with it.
    EXPECT_TRUE(Write("Keep", "round", std::to_string(round)));
  }
}

TEST_F(Profile, ConcurrentWritersLoseNothing) {
  std::vector<pid_t> children;
  // Four writers run side by side, 40 keys each, each write a separate lock, read, change and
  // rename.
  for (const char* name : {"a", "b", "c", "d"}) children.push_back(os2test::spawnChild("key_writer", {name}));
  for (pid_t c : children) EXPECT_EQ(os2test::waitExit(c), 0);
  std::string keys = Read(HINI_USERPROFILE, "Shared", nullptr);
  size_t count = 0;
  // Counting NULs: 160 keys each end with one, plus the list's final NUL makes 161; a lost update
  // would give fewer.
  for (char c : keys) count += c == '\0';
  EXPECT_EQ(count, 4u * 40 + 1) << "every key of every writer, and the final NUL";
  char buf[16];
  // "c-39" is 4 characters, so with its NUL the count is 5.
  EXPECT_EQ(PrfQueryProfileString(HINI_USERPROFILE, "Shared", "c-39", "", buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "c-39");
}
