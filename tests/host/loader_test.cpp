#include "support/plugin_fixture.h"

#include "host/loader/process_id.h"

#include <fstream>
#include <set>
#include <string>

namespace tarvex::test {
namespace {

namespace fs = std::filesystem;
using host::PluginLibrary;
using host::PluginLoadError;
using ::testing::HasSubstr;
using ::testing::Not;

fs::path besideTests(const std::string &stem) {
  // The stub plug-in builds are looked for next to the test executable, with the platform's
  // shared-library suffix.
  return host::executableDirectory() / (stem + TARVEX_SHARED_LIBRARY_SUFFIX);
}

// The entries of the temporary folder whose names start with `prefix`.
std::set<fs::path> temporaryFiles(const std::string &prefix) {
  std::set<fs::path> files;
  // Only the top level of the temporary folder is scanned, and entries are matched on their file
  // name alone.
  for (const fs::directory_entry &entry : fs::directory_iterator(fs::temp_directory_path())) {
    if (entry.path().filename().string().starts_with(prefix)) {
      files.insert(entry.path());
    }
  }
  return files;
}

// The prefix of this process's private folders, which hold its copies; tests running beside it
// make their own.
std::string ownPrivateFolders() {
  // The trailing '-' keeps one process's prefix from matching another's; for example, process 12
  // would otherwise also match the folders of process 123.
  return "tarvex-" + std::to_string(host::currentProcessId()) + "-";
}

// The loader's error message for `path`, or "" when it loaded.
std::string loadError(const fs::path &path, bool freshCopy) {
  try {
    // The opened library is discarded at once, so a successful load is released before this
    // function returns.
    freshCopy ? PluginLibrary::openFreshCopy(path) : PluginLibrary::open(path);
  } catch (const PluginLoadError &error) {
    return error.what();
  }
  return "";
}

// The parameter is true for a fresh copy and false for an in-place open.
class LoadModeTest : public ::testing::TestWithParam<bool> {};

TEST_P(LoadModeTest, MissingFileIsNamed) {
  const fs::path path = host::executableDirectory() / "no_such_plugin.dll";
  // The message must contain the full path the caller gave.
  EXPECT_THAT(loadError(path, GetParam()), HasSubstr(path.string()));
}

TEST_P(LoadModeTest, FileThatIsNoLibraryIsNamed) {
  // Each mode gets its own file name, so the two parameterised runs never share a file.
  const std::string stem = std::string("tarvex_not_a_library_") + (GetParam() ? "copied" : "as_is");
  const fs::path path = fs::temp_directory_path() / (stem + TARVEX_SHARED_LIBRARY_SUFFIX);
  // A text file with the library suffix fails when loaded, before any symbol lookup, which is why
  // the message must not mention an entry point.
  std::ofstream(path) << "not a library\n";
  const std::string error = loadError(path, GetParam());
  fs::remove(path);
  EXPECT_THAT(error, HasSubstr(path.string()));
  EXPECT_THAT(error, Not(HasSubstr("entry point")));
  // The set is compared with an empty one, so no folder with this process's prefix may exist at
  // all after a failed load.
  EXPECT_EQ(temporaryFiles(ownPrivateFolders()), std::set<fs::path>{}) << "no copy left behind";
}

TEST_P(LoadModeTest, LibraryWithAllFiveEntryPointsLoads) {
  const fs::path path = besideTests("stub_plugin");
  const std::string copies = ownPrivateFolders();
  const auto copiesBefore = temporaryFiles(copies);
  {
    const auto library =
        GetParam() ? PluginLibrary::openFreshCopy(path) : PluginLibrary::open(path);
    // path() reports the path that was asked for, even when a copy was loaded.
    EXPECT_EQ(library->path(), path);
    // The stub's DLLInitPrivate returns its reference argument, so getting 23 back proves the call
    // reached the library.
    EXPECT_EQ(library->exports().initPrivate(nullptr, 23), 23);
    // A fresh copy adds exactly one entry under this process's prefix while the library object is
    // alive; an in-place open adds none.
    EXPECT_EQ(temporaryFiles(copies).size(), copiesBefore.size() + (GetParam() ? 1 : 0));
  }
  // The closing brace above destroys the library, and its copy must be removed along with it.
  EXPECT_EQ(temporaryFiles(copies), copiesBefore) << "the copy goes with the library";
}

// Names the test instances Open and FreshCopy instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(OpenOrFreshCopy, LoadModeTest, ::testing::Bool(), [](const auto &named) {
  return named.param ? std::string("FreshCopy") : std::string("Open");
});

const char *const kEntryPoints[] = {"DLLGetSDKVersion", "DLLInitPrivate", "DLLGetReferenceNumber",
                                    "DLLInit", "DLLKill"};

class MissingEntryPointTest
    : public ::testing::TestWithParam<std::tuple<const char *, bool /* fresh copy */>> {};

// Each stub build lacks exactly one entry point. The message must quote that name and none of the
// other four.
TEST_P(MissingEntryPointTest, ErrorNamesFileAndSymbol) {
  const auto [missing, freshCopy] = GetParam();
  const std::string stem = std::string("stub_plugin_without_") + missing;
  const fs::path path = besideTests(stem);
  // Asserting first reports a missing stub build as such, rather than as a confusing message
  // mismatch.
  ASSERT_TRUE(fs::exists(path)) << path;
  const std::string copies = ownPrivateFolders();
  const auto copiesBefore = temporaryFiles(copies);

  const std::string error = loadError(path, freshCopy);
  EXPECT_THAT(error, HasSubstr(path.string()));
  for (const char *name : kEntryPoints) {
    const std::string quoted = std::string("'") + name + "'";
    // Comparing the pointers works here because `missing` comes from the same kEntryPoints
    // elements through ValuesIn.
    if (name == missing) {
      EXPECT_THAT(error, HasSubstr(quoted));
    } else {
      EXPECT_THAT(error, Not(HasSubstr(quoted)));
    }
  }
  EXPECT_EQ(temporaryFiles(copies), copiesBefore) << "no copy left behind";
}

// Produces instance names such as DLLInit_FreshCopy.
INSTANTIATE_TEST_SUITE_P(EachEntryPoint, MissingEntryPointTest,
                         ::testing::Combine(::testing::ValuesIn(kEntryPoints), ::testing::Bool()),
                         [](const auto &named) {
                           return std::string(std::get<0>(named.param)) +
                                  (std::get<1>(named.param) ? "_FreshCopy" : "_Open");
                         });

TEST(PluginCopyTest, FreshCopiesHaveTheirOwnModuleState) {
  // The host is declared first, so it outlives both libraries, which are destroyed in reverse
  // order of declaration.
  host::StandInHost host;
  const auto first = PluginLibrary::openFreshCopy(host::defaultPluginPath());
  const auto second = PluginLibrary::openFreshCopy(host::defaultPluginPath());
  PluginCallbacks firstCallbacks{};
  PluginCallbacks secondCallbacks{};
  PluginInfo info{};
  first->exports().initPrivate(&host.services(), 5);
  first->exports().init(&firstCallbacks, &info, 0);
  // The first copy's reference of 5 must not show through the second copy, which still reports 0.
  EXPECT_EQ(second->exports().getReferenceNumber(), 0);
  second->exports().initPrivate(&host.services(), 6);
  second->exports().init(&secondCallbacks, &info, 0);
  // After the second copy is given 6, the first copy still reports its own 5.
  EXPECT_EQ(first->exports().getReferenceNumber(), 5);

  InstanceSlot *slot = nullptr;
  TARVEX_CALLBACK(firstCallbacks, Create)(CameraClassCode, CameraIdCode, &slot);
  // Only the first copy created an instance, so only its Key callback reports one.
  EXPECT_EQ(TARVEX_CALLBACK(secondCallbacks, Key)(KeyUp), 0)
      << "the second copy has no current instance";
  EXPECT_EQ(TARVEX_CALLBACK(firstCallbacks, Key)(KeyUp), 1);
  // The instance is destroyed while its library is still loaded.
  TARVEX_CALLBACK(firstCallbacks, Destroy)(slot);
}

TEST(PluginCopyTest, OpeningTheSameFileTwiceSharesItsState) {
  host::StandInHost host;
  const auto first = PluginLibrary::open(host::defaultPluginPath());
  const auto second = PluginLibrary::open(host::defaultPluginPath());
  first->exports().initPrivate(&host.services(), 31);
  // A second open of the same file reaches the same loaded module, so the reference set through
  // `first` is read back through `second`.
  EXPECT_EQ(second->exports().getReferenceNumber(), 31);
}

} // namespace
} // namespace tarvex::test
