/*
 * Tests a freshly loaded plug-in's exports through the FreshPluginTest fixture: the version and
 * reference number before and after the service table is handed over, and what DLLInit writes into
 * the info record and registers with the host.
 */
#include "plugin_fixture.h"

#include <cstring>

namespace tarvex::test {
namespace {

using ::testing::ElementsAre;

TEST_F(FreshPluginTest, AnswersVersionAndReferenceNumberBeforeAndAfterHandOver) {
  EXPECT_EQ(exports.getSdkVersion(), 200);
  EXPECT_EQ(exports.getReferenceNumber(), 0);
  EXPECT_EQ(exports.initPrivate(&host.services(), 7), 7);
  EXPECT_EQ(exports.getReferenceNumber(), 7);
  EXPECT_EQ(exports.getSdkVersion(), 200);
}

TEST_F(FreshPluginTest, InitFillsDescriptionAndRegistersCamera) {
  exports.initPrivate(&host.services(), 7);
  PluginInfo info;
  // The 0x5A fill shows which bytes DLLInit leaves alone: "N/A" and its NUL cover remark[0..3], so
  // remark[4] must still be 0x5A.
  std::memset(&info, 0x5A, sizeof(info));
  PluginCallbacks callbacks{};
  EXPECT_EQ(exports.init(&callbacks, &info, 0x1234), 1);

  EXPECT_STREQ(info.name, "Quillon DLL");
  EXPECT_STREQ(info.remark, "N/A");
  EXPECT_EQ(info.remark[4], 0x5A) << "bytes behind the terminator are the host's";
  EXPECT_EQ(info.number, 100);
  const auto registrations = host.callsTo(HostEntryRegisterCamera);
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_THAT(registrations[0].args,
              ElementsAre(0x1234, double(CameraClassCode), double(CameraIdCode)));
}

} // namespace
} // namespace tarvex::test
