/*
 * Tests writeOutputFiles, which writes a batch of path and content pairs all or nothing: either
 * every file is fully replaced, or none changes and an OutputError names the path that failed. A
 * fixture gives each test its own empty folder under the temporary directory, named for the
 * process and the test, and removes it afterwards. Its helpers list the folder and read files back
 * byte for byte. The tests cover a large file, replacing a longer file, leaving no temporary files
 * behind, and two entries for one path.
 */
#include "host/flight/output_files.h"
#include "host/loader/process_id.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace tarvex::test {
namespace {

namespace fs = std::filesystem;
using host::OutputError;
using host::writeOutputFiles;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

class OutputFiles : public ::testing::Test {
protected:
  OutputFiles() {
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Named for the process too: the Windows twins of this program run beside it.
    folder = fs::temp_directory_path() /
             ("tarvex-output-" + std::to_string(host::currentProcessId()) + "-" + test->name());
    // Any folder left over from an earlier run is removed first, so entries() starts out empty.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  // The folder is removed even when an expectation failed.
  ~OutputFiles() override { fs::remove_all(folder); }

  // Directory iteration order is unspecified, which is why the tests compare with unordered
  // matchers.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  static std::string contents(const fs::path &path) {
    // Binary mode reads the bytes exactly as written, with no newline translation.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  fs::path folder;
};

TEST_F(OutputFiles, WritesEveryFileWholeAndLeavesNothingElse) {
  // At 1 << 20 bytes, this is a 1 MiB file.
  const std::string big(1 << 20, 'x');
  writeOutputFiles({{folder / "trace.csv", "a,b\n1,2\n"}, {folder / "flight.svg", big}});
  EXPECT_EQ(contents(folder / "trace.csv"), "a,b\n1,2\n");
  EXPECT_EQ(contents(folder / "flight.svg"), big);
  EXPECT_THAT(entries(), UnorderedElementsAreArray({"trace.csv", "flight.svg"}));
}

TEST_F(OutputFiles, ReplacesAnOldFile) {
  // The old content is longer than the new, so any leftover tail would show up in the comparison.
  std::ofstream(folder / "trace.csv") << "old contents, longer than the new";
  writeOutputFiles({{folder / "trace.csv", "new"}});
  EXPECT_EQ(contents(folder / "trace.csv"), "new");
}

TEST_F(OutputFiles, WritesNoneWhenOneCannotBeWritten) {
  std::ofstream(folder / "trace.csv") << "old";
  std::ofstream(folder / "plain-file") << "not a folder";
  // The four targets fail in different ways: a missing parent folder, a parent that is a regular
  // file, an existing folder, and a path with an empty file name.
  const fs::path bad[] = {folder / "missing" / "flight.svg", folder / "plain-file" / "flight.svg",
                          folder, folder / ""};
  for (const fs::path &unwritable : bad) {
    SCOPED_TRACE(unwritable.string());
    try {
      writeOutputFiles({{folder / "trace.csv", "new"}, {unwritable, "picture"}});
      FAIL() << "wrote " << unwritable;
    } catch (const OutputError &error) {
      // The message is "cannot write", the quoted path, a colon, and then a reason.
      EXPECT_THAT(error.what(), HasSubstr("cannot write '" + unwritable.string() + "': "));
    }
    // trace.csv comes first in the batch, yet it keeps its old content, so nothing is replaced
    // until every file can be written.
    EXPECT_EQ(contents(folder / "trace.csv"), "old") << "the other file is not replaced";
    EXPECT_THAT(entries(), UnorderedElementsAreArray({"trace.csv", "plain-file"}))
        << "no temporary file is left";
  }
}

// The entries are handled in order, so the later content for a path is the one kept, and only one
// file results.
TEST_F(OutputFiles, TheLaterOfTwoOutputsToOnePathWins) {
  writeOutputFiles({{folder / "same", "first"}, {folder / "same", "second"}});
  EXPECT_EQ(contents(folder / "same"), "second");
  EXPECT_THAT(entries(), UnorderedElementsAreArray({"same"}));
}

} // namespace
} // namespace tarvex::test
