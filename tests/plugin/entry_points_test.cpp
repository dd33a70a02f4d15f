/*
 * Tests the plug-in's exported entry points, starting from a plug-in nothing has initialised.
 * initPrivate hands over a host service table, which the plug-in copies, and a reference number,
 * which later reaches HostInstanceSlot. init then fills the host's description record, writes six
 * entries into the callback record and registers the camera with the host handle and codes.
 * Records are compared byte by byte against a pattern, so any write beyond the expected ones
 * shows. Entries left empty in the handed table are skipped without a call, and calls before any
 * hand-over reach no host.
 */
#include "support/host_calls.h"
#include "support/plugin_fixture.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace tarvex::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int32_t kReference = 7;
constexpr uint32_t kHostHandle = 0x1234;

std::vector<unsigned char> bytesOf(const void *record, std::size_t size) {
  const auto *bytes = static_cast<const unsigned char *>(record);
  return {bytes, bytes + size};
}

// Offsets where two byte copies differ, compared over the shorter length; the callers pass equal
// sizes.
std::vector<std::size_t> differingOffsets(const std::vector<unsigned char> &actual,
                                          const std::vector<unsigned char> &expected) {
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
    if (actual[i] != expected[i]) {
      offsets.push_back(i);
    }
  }
  return offsets;
}

// local@domain where the domain is reserved for documentation or is invalid by definition.
bool isReservedMailbox(const std::string &address) {
  // A single @, not first, and no space; the domain then gets a leading dot so a reserved name
  // matches only whole labels: the domain latest becomes .latest, which does not end in .test, and
  // an empty domain gives a bare dot that matches nothing.
  const auto at = address.find('@');
  if (at == 0 || at == std::string::npos || address.find('@', at + 1) != std::string::npos ||
      address.find(' ') != std::string::npos) {
    return false;
  }
  const std::string domain = "." + address.substr(at + 1);
  for (const char *reserved :
       {".invalid", ".test", ".example", ".example.com", ".example.net", ".example.org"}) {
    if (domain.ends_with(reserved)) {
      return true;
    }
  }
  return false;
}

// A pattern with no zero byte that changes from each byte to the next.
void fillWithPattern(void *record, std::size_t size) {
  auto *bytes = static_cast<unsigned char *>(record);
  for (std::size_t i = 0; i < size; ++i) {
    // The high bit keeps every byte nonzero, and since 37 is no multiple of 127 neighbours always
    // differ: bytes 0, 1 and 2 are 0x80, 0xA5 and 0xCA.
    bytes[i] = static_cast<unsigned char>(0x80 | (i * 37 % 127));
  }
}

// The plug-in initialised by hand, so each test chooses the table it hands over.
class EntryPointTest : public FreshPluginTest {
protected:
  void initialiseWith(const HostServices &table) {
    exports.initPrivate(&table, kReference);
    // Clearing the log drops the registration init made, so tests see only what follows.
    ASSERT_EQ(exports.init(&callbacks, &info, kHostHandle), 1);
    host.clearCalls();
  }

  HostServices servicesWithout(HostServiceIndex hole) const {
    HostServices table = host.services();
    // A copy with one entry emptied; the host's own table is untouched.
    table.entries[hole] = nullptr;
    return table;
  }

  InstanceSlot *create() {
    // Starts null, so a Create that writes nothing returns nullptr.
    InstanceSlot *slot = nullptr;
    TARVEX_CALLBACK(callbacks, Create)(CameraClassCode, CameraIdCode, &slot);
    return slot;
  }

  PluginCallbacks callbacks{};
  PluginInfo info{};
};

TEST_F(FreshPluginTest, AnswersVersionAndReferenceNumberBeforeAndAfterHandOver) {
  // Version and reference number answer without any table; the number is 0 until a hand-over.
  EXPECT_EQ(exports.getSdkVersion(), 200);
  EXPECT_EQ(exports.getReferenceNumber(), 0);
  EXPECT_EQ(exports.initPrivate(&host.services(), 7), 7);
  EXPECT_EQ(exports.getReferenceNumber(), 7);
  EXPECT_EQ(exports.getSdkVersion(), 200);
}

TEST_F(FreshPluginTest, InitFillsDescriptionAndRegistersCamera) {
  exports.initPrivate(&host.services(), 7);
  PluginInfo info;
  // The 0x5A fill shows which bytes init writes.
  std::memset(&info, 0x5A, sizeof(info));
  PluginCallbacks callbacks{};
  EXPECT_EQ(exports.init(&callbacks, &info, 0x1234), 1);

  EXPECT_STREQ(info.name, "Quillon DLL");
  EXPECT_STREQ(info.remark, "N/A");
  EXPECT_EQ(info.remark[4], 0x5A) << "bytes behind the terminator are the host's";
  EXPECT_EQ(info.number, 100);
  const auto registrations = host.callsTo(HostEntryRegisterCamera);
  ASSERT_EQ(registrations.size(), 1u);
  // Registration passes the host handle given to init, then the class and id codes.
  EXPECT_THAT(registrations[0].args,
              ElementsAre(0x1234, double(CameraClassCode), double(CameraIdCode)));
}

class ReferenceNumberTest : public EntryPointTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(ReferenceNumberTest, IsKeptAndPassedToInstanceSlot) {
  const int32_t reference = GetParam();
  // Zero, negative and extreme numbers pass through unchanged, both as initPrivate's answer and as
  // HostInstanceSlot's only argument.
  EXPECT_EQ(exports.initPrivate(&host.services(), reference), reference);
  EXPECT_EQ(exports.getReferenceNumber(), reference);
  exports.init(&callbacks, &info, kHostHandle);
  EXPECT_EQ(exports.getReferenceNumber(), reference);

  host.clearCalls();
  create();
  const auto slotCalls = host.callsTo(HostEntryInstanceSlot);
  ASSERT_EQ(slotCalls.size(), 1u);
  EXPECT_THAT(slotCalls[0].args, ElementsAre(double(reference)));
}

INSTANTIATE_TEST_SUITE_P(Numbers, ReferenceNumberTest,
                         ::testing::Values(7, 0, -1, INT32_MIN, INT32_MAX));

TEST_F(EntryPointTest, SecondHandOverReplacesTableAndNumber) {
  exports.initPrivate(&host.services(), 7);
  const HostServices withoutRegistration = servicesWithout(HostEntryRegisterCamera);
  // A second hand-over replaces table and number outright; the new table's empty registration
  // entry means init registers nothing.
  EXPECT_EQ(exports.initPrivate(&withoutRegistration, 9), 9);
  EXPECT_EQ(exports.getReferenceNumber(), 9);
  EXPECT_EQ(exports.init(&callbacks, &info, kHostHandle), 1);
  EXPECT_THAT(host.callsTo(HostEntryRegisterCamera), IsEmpty());

  exports.initPrivate(&host.services(), 11);
  exports.init(&callbacks, &info, kHostHandle);
  EXPECT_EQ(host.callsTo(HostEntryRegisterCamera).size(), 1u);
  host.clearCalls();
  create();
  // The latest number, 11, reaches the slot request.
  EXPECT_THAT(host.callsTo(HostEntryInstanceSlot).at(0).args, ElementsAre(11.0));
}

TEST_F(EntryPointTest, TableIsCopiedByValue) {
  HostServices handedOver = host.services();
  exports.initPrivate(&handedOver, kReference);
  // Zeroing the caller's table after the hand-over does not stop registration, so the plug-in
  // works from its own copy.
  std::memset(&handedOver, 0, sizeof(handedOver));
  exports.init(&callbacks, &info, kHostHandle);
  EXPECT_EQ(host.callsTo(HostEntryRegisterCamera).size(), 1u) << "emptied after hand-over";

  HostServices withHole = servicesWithout(HostEntryRegisterCamera);
  exports.initPrivate(&withHole, kReference);
  // Filling the hole after the hand-over is likewise not seen.
  withHole = host.services();
  host.clearCalls();
  exports.init(&callbacks, &info, kHostHandle);
  EXPECT_THAT(host.callsTo(HostEntryRegisterCamera), IsEmpty()) << "filled after hand-over";
}

TEST_F(EntryPointTest, DescriptionRecordIsWrittenByteForByte) {
  exports.initPrivate(&host.services(), kReference);
  // `expected` starts as the same pattern bytes; only the five strings with their terminators and
  // the number are then written into it.
  fillWithPattern(&info, sizeof(info));
  PluginInfo expected;
  std::memcpy(&expected, &info, sizeof(info));
  ASSERT_EQ(exports.init(&callbacks, &info, kHostHandle), 1);

  // The contact is the plug-in's own placeholder: a mailbox on a reserved domain.
  const char *contactEnd =
      static_cast<const char *>(std::memchr(info.contact, '\0', sizeof(info.contact)));
  ASSERT_NE(contactEnd, nullptr) << "contact is not terminated";
  // The contact text comes from what init wrote; only its form is checked before it goes into the
  // expected bytes.
  const std::string contact = info.contact;
  EXPECT_TRUE(isReservedMailbox(contact)) << contact;

  auto write = [](char *field, const std::string &text) {
    std::memcpy(field, text.c_str(), text.size() + 1);
  };
  write(expected.name, "Quillon DLL");
  write(expected.remark, "N/A");
  write(expected.author, "Brimmox");
  write(expected.version, "1.00");
  write(expected.contact, contact);
  expected.number = 100;
  const auto expectedBytes = bytesOf(&expected, sizeof(expected));
  // No byte may differ, so init writes nothing past any terminator.
  EXPECT_THAT(differingOffsets(bytesOf(&info, sizeof(info)), expectedBytes), IsEmpty());
  // The pattern holds no zero, so a zero here can only come from init.
  EXPECT_EQ(reinterpret_cast<const unsigned char *>(&info)[131], 0) << "NUL behind \"N/A\"";

  // A second DLLInit rewrites the same fields and registers again.
  EXPECT_EQ(exports.init(&callbacks, &info, kHostHandle), 1);
  // The second init leaves the same bytes and registers a second time.
  EXPECT_THAT(differingOffsets(bytesOf(&info, sizeof(info)), expectedBytes), IsEmpty());
  EXPECT_EQ(host.callsTo(HostEntryRegisterCamera).size(), 2u);
}

TEST_F(EntryPointTest, CallbackRecordGetsExactlySixEntries) {
  // The host may hand a longer record than the plug-in knows.
  struct {
    PluginCallbacks record;
    // Bytes past the record the plug-in knows, which init must not touch.
    unsigned char tail[64];
  } handed;
  fillWithPattern(&handed, sizeof(handed));
  const auto before = bytesOf(&handed, sizeof(handed));
  exports.initPrivate(&host.services(), kReference);
  ASSERT_EQ(exports.init(&handed.record, &info, kHostHandle), 1);

  const PluginCallbackIndex installed[] = {CallbackOnDestroy, CallbackOnCreate, CallbackOnUpdate,
                                           CallbackOnQuery,   CallbackOnName,   CallbackOnKey};
  std::vector<std::size_t> expectedChanges;
  for (const PluginCallbackIndex index : installed) {
    EXPECT_NE(handed.record.entries[index], nullptr) << "entry " << index;
    for (std::size_t byte = 0; byte < sizeof(TarvexEntry); ++byte) {
      // Entry k is taken to start at k*sizeof(TarvexEntry), so these bytes are the only offsets
      // allowed to change.
      expectedChanges.push_back(index * sizeof(TarvexEntry) + byte);
    }
  }
  // Each changed byte must belong to an installed entry; an installed byte that already matched
  // the pattern may stay as it was, so the check runs only in this direction.
  for (const std::size_t offset : differingOffsets(bytesOf(&handed, sizeof(handed)), before)) {
    EXPECT_TRUE(std::count(expectedChanges.begin(), expectedChanges.end(), offset) == 1)
        << "byte " << offset << " of the callback record changed";
  }
}

// Each installed entry does its own job, so no two were swapped.
TEST_F(EntryPointTest, EachCallbackSitsAtItsIndex) {
  initialiseWith(host.services());

  // Each callback is told apart by its answer and host calls: Query none, Name a label with
  // HostResetBlocked, Create slot and block, Key active camera and clock, Update a placing frame,
  // Destroy one free.
  EXPECT_EQ(TARVEX_CALLBACK(callbacks, Query)(), 0);
  EXPECT_THAT(host.calls(), IsEmpty());

  char label[16] = "";
  EXPECT_STREQ(TARVEX_CALLBACK(callbacks, Name)(nullptr, label, sizeof(label)), "Move View");
  EXPECT_THAT(serviceNames(host.calls()), ElementsAre("HostResetBlocked"));
  host.clearCalls();

  InstanceSlot *slot = create();
  EXPECT_THAT(serviceNames(host.calls()), ElementsAre("HostInstanceSlot", "HostAlloc"));
  ASSERT_NE(slot, nullptr);
  host.clearCalls();

  EXPECT_EQ(TARVEX_CALLBACK(callbacks, Key)(KeyUp), 1);
  EXPECT_THAT(serviceNames(host.calls()), ElementsAre("HostActiveCamera", "HostClock"));
  host.clearCalls();

  const Vec3 target{1, 2, 3};
  const double startAngles[2] = {0.5, 0.25};
  Vec3 out{};
  TARVEX_CALLBACK(callbacks, Update)(slot, &target, startAngles, &out);
  EXPECT_THAT(serviceNames(host.calls()),
              ElementsAre("HostPolarToPoint", "HostPointToPolar", "HostShowText", "HostSetAngles"));
  host.clearCalls();

  TARVEX_CALLBACK(callbacks, Destroy)(slot);
  EXPECT_THAT(serviceNames(host.calls()), ElementsAre("HostFree"));
  EXPECT_EQ(host.liveBlocks(), 0u);
}

struct RegistrationCase {
  uint32_t hostHandle;
  int32_t registerAnswer;
};

class RegistrationTest : public EntryPointTest,
                         public ::testing::WithParamInterface<RegistrationCase> {};

TEST_P(RegistrationTest, PassesHandleAndCodesAndAnswersOneWhateverTheHostSays) {
  host.registerAnswer = GetParam().registerAnswer;
  exports.initPrivate(&host.services(), kReference);
  host.clearCalls();
  // init answers 1 whatever HostRegisterCamera answers, zero and negatives included.
  EXPECT_EQ(exports.init(&callbacks, &info, GetParam().hostHandle), 1);
  ASSERT_THAT(serviceNames(host.calls()), ElementsAre("HostRegisterCamera"));
  // Handle and codes must match the logged doubles to the bit.
  EXPECT_TRUE(
      sameBits(host.calls()[0].args, {double(GetParam().hostHandle), 1667329381.0 /* "came" */,
                                      1836021349.0 /* "move" */}));
}

// Handles from zero to all ones, and register answers of every sign.
INSTANTIATE_TEST_SUITE_P(HandlesAndAnswers, RegistrationTest,
                         ::testing::Values(RegistrationCase{0x1234, 1}, RegistrationCase{0, 0},
                                           RegistrationCase{0xFFFFFFFF, 0},
                                           RegistrationCase{0x484F5354, -1},
                                           RegistrationCase{0x80000000, INT32_MIN}));

TEST_F(EntryPointTest, CallsBeforeHandOverReachNoHost) {
  // With no table handed over, init still answers 1 and fills the description.
  EXPECT_EQ(exports.init(&callbacks, &info, kHostHandle), 1);
  EXPECT_STREQ(info.name, "Quillon DLL");

  int sentinel = 0;
  auto *slot = reinterpret_cast<InstanceSlot *>(&sentinel);
  // Create writes nullptr through the output even without a slot service.
  TARVEX_CALLBACK(callbacks, Create)(CameraClassCode, CameraIdCode, &slot);
  EXPECT_EQ(slot, nullptr) << "an empty HostInstanceSlot entry answers none";
  char label[12] = "other";
  EXPECT_STREQ(TARVEX_CALLBACK(callbacks, Name)(nullptr, label, sizeof(label)), "Move View");
  EXPECT_EQ(TARVEX_CALLBACK(callbacks, Key)(KeyUp), 0);
  EXPECT_EQ(TARVEX_CALLBACK(callbacks, Query)(), 0);
  exports.kill();
  EXPECT_EQ(exports.getSdkVersion(), 200);
  EXPECT_THAT(host.calls(), IsEmpty());
}

TEST_F(EntryPointTest, KillDoesNothing) {
  initialiseWith(host.services());
  InstanceSlot *slot = create();
  host.clearCalls();
  // kill releases nothing: the number, the current instance and its live block all remain.
  exports.kill();
  EXPECT_THAT(host.calls(), IsEmpty());
  EXPECT_EQ(exports.getReferenceNumber(), kReference);
  EXPECT_EQ(TARVEX_CALLBACK(callbacks, Key)(KeyDown), 1) << "the instance is still current";
  EXPECT_EQ(host.liveBlocks(), 1u);
  // Freed here, since kill left the block live.
  TARVEX_CALLBACK(callbacks, Destroy)(slot);
}

struct HoleCase {
  HostServiceIndex hole;
  std::vector<std::string> calls; // of create, label, Up, update, destroy
};

class ServiceHoleTest : public EntryPointTest, public ::testing::WithParamInterface<HoleCase> {};

// A host-like session: the slot is used only when the plug-in handed one over holding an
// instance.
TEST_P(ServiceHoleTest, EmptyEntryIsSkippedAndAnswersZero) {
  // One entry is emptied before init; the session must skip exactly that call and any that depend
  // on it.
  initialiseWith(servicesWithout(GetParam().hole));
  InstanceSlot *slot = create();
  char label[32] = "";
  TARVEX_CALLBACK(callbacks, Name)(nullptr, label, sizeof(label));
  TARVEX_CALLBACK(callbacks, Key)(KeyUp);
  // Update and Destroy run only when Create produced an instance.
  if (slot != nullptr && *slot != nullptr) {
    const Vec3 target{1, 2, 3};
    const double startAngles[2] = {0.5, 0.25};
    Vec3 out{};
    TARVEX_CALLBACK(callbacks, Update)(slot, &target, startAngles, &out);
    TARVEX_CALLBACK(callbacks, Destroy)(slot);
  }
  EXPECT_THAT(serviceNames(host.calls()), ::testing::ElementsAreArray(GetParam().calls));
  EXPECT_THAT(host.breaches(), IsEmpty());
}

// The log of a full session: Create, Name, an Up key, one placing frame and Destroy; registration
// is absent because initialiseWith cleared it.
const std::vector<std::string> kAllCalls = {
    "HostInstanceSlot", "HostAlloc",        "HostResetBlocked", "HostActiveCamera", "HostClock",
    "HostPolarToPoint", "HostPointToPolar", "HostShowText",     "HostSetAngles",    "HostFree"};

// Keeps kAllCalls in order, dropping the named services.
std::vector<std::string> allCallsBut(std::initializer_list<std::string> missing) {
  std::vector<std::string> calls;
  for (const std::string &name : kAllCalls) {
    if (std::find(missing.begin(), missing.end(), name) == missing.end()) {
      calls.push_back(name);
    }
  }
  return calls;
}

// Without a slot service nothing is created, so the Up key finds no current instance and calls
// nothing; without Alloc the slot is requested but holds nothing; without the active-camera
// service the clock is not read either.
INSTANTIATE_TEST_SUITE_P(
    EachService, ServiceHoleTest,
    ::testing::Values(HoleCase{HostEntryInstanceSlot, {"HostResetBlocked"}},
                      HoleCase{HostEntryRegisterCamera, kAllCalls},
                      HoleCase{HostEntryPolarToPoint, allCallsBut({"HostPolarToPoint"})},
                      HoleCase{HostEntryPointToPolar, allCallsBut({"HostPointToPolar"})},
                      HoleCase{HostEntryActiveCamera,
                               allCallsBut({"HostActiveCamera", "HostClock"})},
                      HoleCase{HostEntrySetAngles, allCallsBut({"HostSetAngles"})},
                      HoleCase{HostEntryShowText, allCallsBut({"HostShowText"})},
                      HoleCase{HostEntryAlloc, {"HostInstanceSlot", "HostResetBlocked"}},
                      HoleCase{HostEntryFree, allCallsBut({"HostFree"})},
                      HoleCase{HostEntryClock, allCallsBut({"HostClock"})},
                      HoleCase{HostEntryResetBlocked, allCallsBut({"HostResetBlocked"})}),
    [](const ::testing::TestParamInfo<HoleCase> &named) {
      // Names each case by its service name without the first four characters, so HostFree gives
      // Free.
      return std::string(host::serviceName(named.param.hole)).substr(4);
    });

TEST_F(EntryPointTest, EmptyInstanceSlotEntryLeavesNoneInSlotOut) {
  initialiseWith(servicesWithout(HostEntryInstanceSlot));
  int sentinel = 0;
  auto *slot = reinterpret_cast<InstanceSlot *>(&sentinel);
  TARVEX_CALLBACK(callbacks, Create)(CameraClassCode, CameraIdCode, &slot);
  EXPECT_EQ(slot, nullptr);
  // HostInstanceSlot is Create's first call, so its absence stops the allocation too.
  EXPECT_THAT(host.calls(), IsEmpty()) << "nothing is allocated without a slot";
}

TEST_F(EntryPointTest, EmptyAllocEntryLeavesSlotEmpty) {
  initialiseWith(servicesWithout(HostEntryAlloc));
  InstanceSlot *slot = create();
  ASSERT_NE(slot, nullptr);
  // The slot comes back holding nullptr, which leaves no current instance.
  EXPECT_EQ(*slot, nullptr);
  EXPECT_EQ(TARVEX_CALLBACK(callbacks, Key)(KeyUp), 0) << "no current instance";
}

TEST_F(EntryPointTest, EmptyGeometryEntriesAnswerZeroTriples) {
  initialiseWith(servicesWithout(HostEntryPolarToPoint));
  InstanceSlot *slot = create();
  const Vec3 target{1.5, 2.5, 3.5};
  const double startAngles[2] = {0.5, 0.25};
  Vec3 out{9, 9, 9};
  TARVEX_CALLBACK(callbacks, Update)(slot, &target, startAngles, &out);
  // An empty placement service counts as a zero point: x and y are 0, and z is the height 10 plus
  // the target's 3.5.
  EXPECT_TRUE(sameBits({out.x, out.y, out.z}, {0.0, 0.0, 13.5})) << "placed at a zero point";

  const HostServices withoutMeasure = servicesWithout(HostEntryPointToPolar);
  // A table without the measuring service, handed over once the instance is placed, makes the next
  // frame a plain one.
  exports.initPrivate(&withoutMeasure, kReference);
  host.clearCalls();
  TARVEX_CALLBACK(callbacks, Update)(slot, &target, startAngles, &out);
  ASSERT_THAT(serviceNames(host.calls()), ElementsAre("HostShowText", "HostSetAngles"));
  // The empty measure counts as a zero triple, giving distance 0 on the line and zero angles.
  EXPECT_EQ(host.calls()[0].text, "Tarvex d :     0");
  EXPECT_TRUE(sameBits(host.calls()[1].args, {0.0, 0.0, 0.0}));
  TARVEX_CALLBACK(callbacks, Destroy)(slot);
}

} // namespace
} // namespace tarvex::test
