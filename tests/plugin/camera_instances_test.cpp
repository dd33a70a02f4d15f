/*
 * Exercises the life of camera instances through the plug-in's callbacks. Create asks the host for
 * a slot, allocates a CameraInstance into it and makes it the current instance that keys act on.
 * Destroy frees the block, clears the slot and leaves no current instance, and Query answers zero.
 * Each test drives the callbacks through `session`, then reads the host's call log, allocation and
 * live-block counts and breach list. Failure paths are checked both before any instance exists and
 * after a real one, and must leave the earlier current instance reachable by keys.
 */
#include "camera_fixture.h"

#include <set>

namespace tarvex::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A slot the host hands over already dirty, to see what the plug-in writes into it.
InstanceSlot dirtySlot = nullptr;
// Answers every slot request with the one global `dirtySlot`, whatever the reference number, so a
// test can preload that slot and read what Create stored in it; the host table holds plain entry
// pointers, so the slot cannot be captured state.
InstanceSlot *TARVEX_CDECL dirtySlotService(int32_t /*referenceNumber*/) { return &dirtySlot; }

class CameraInstanceTest : public ScriptedCameraTest {
protected:
  // 1 when a key reaches a current instance, 0 when there is none.
  int32_t upKeyAnswer() { return session.key(KeyUp); }

  // Calls the Create callback directly, so a test chooses both codes and the output pointer it
  // passes.
  void createWith(uint32_t classCode, uint32_t idCode, InstanceSlot **slotOut) {
    host::guarded(TARVEX_CALLBACK(session.callbacks(), Create))(classCode, idCode, slotOut);
  }

  int sentinel = 0;
  // `unwritten` points at the local int above and is never a real slot: an output still equal to
  // it after Create shows nothing was written there, while nullptr shows the plug-in wrote "none".
  InstanceSlot *const unwritten = reinterpret_cast<InstanceSlot *>(&sentinel);
};

TEST_F(CameraInstanceTest, CreateHandsOverSlotHoldingInitialisedInstance) {
  InstanceSlot *slotOut = unwritten;
  createWith(CameraClassCode, CameraIdCode, &slotOut);

  // The slot is requested before the allocation; the failed-slot test below shows no allocation is
  // tried without one.
  ASSERT_THAT(serviceNames(host.calls()), ElementsAre("HostInstanceSlot", "HostAlloc"));
  EXPECT_THAT(host.calls()[0].args, ElementsAre(double(host::kStandInReferenceNumber)));
  EXPECT_THAT(host.calls()[1].args, ElementsAre(double(sizeof(CameraInstance))));
  // `slotOut` receives the address HostInstanceSlot answered, and that slot then holds the block
  // HostAlloc answered.
  EXPECT_EQ(slotOut, host.calls()[0].address);
  ASSERT_NE(slotOut, nullptr);
  EXPECT_EQ(*slotOut, host.calls()[1].address);
  const CameraInstance &created = instanceIn(slotOut);
  EXPECT_EQ(created.height, 10.0f);
  EXPECT_EQ(created.reserved, 0);
  EXPECT_EQ(created.command, CmdNone);
  EXPECT_EQ(upKeyAnswer(), 1) << "the new instance is current";
}

TEST_F(CameraInstanceTest, KeysActOnTheInstanceCreatedLast) {
  InstanceSlot *first = session.create();
  InstanceSlot *second = session.create();
  EXPECT_NE(first, second);
  EXPECT_NE(*first, *second);
  // Down stores CmdBack only in the second, most recent instance.
  session.key(KeyDown);
  EXPECT_EQ(instanceIn(first).command, CmdNone);
  EXPECT_EQ(instanceIn(second).command, CmdBack);
}

struct CodePair {
  uint32_t classCode;
  uint32_t idCode;
};

class IgnoredCodesTest : public CameraInstanceTest,
                         public ::testing::WithParamInterface<CodePair> {};

// An unmatched pair must leave `slotOut` at the sentinel and call nothing; once a real instance
// exists, it must neither allocate a second block nor take over as current.
TEST_P(IgnoredCodesTest, WriteNothingAndLeaveCurrentInstance) {
  InstanceSlot *slotOut = unwritten;
  createWith(GetParam().classCode, GetParam().idCode, &slotOut);
  EXPECT_EQ(slotOut, unwritten);
  EXPECT_THAT(host.calls(), IsEmpty());
  EXPECT_EQ(upKeyAnswer(), 0) << "still no current instance";

  InstanceSlot *current = session.create();
  createWith(GetParam().classCode, GetParam().idCode, &slotOut);
  EXPECT_EQ(slotOut, unwritten);
  EXPECT_EQ(host.allocations(), 1u);
  session.key(KeyEnd);
  EXPECT_EQ(instanceIn(current).command, CmdResetDistance) << "keys still reach it";
}

// The pairs include the two codes swapped, each code doubled, zeros, an id one above and a foreign
// class code.
INSTANTIATE_TEST_SUITE_P(Codes, IgnoredCodesTest,
                         ::testing::Values(CodePair{CameraIdCode, CameraClassCode},
                                           CodePair{CameraClassCode, CameraClassCode},
                                           CodePair{CameraIdCode, CameraIdCode}, CodePair{0, 0},
                                           CodePair{CameraClassCode, 0}, CodePair{0, CameraIdCode},
                                           CodePair{CameraClassCode, CameraIdCode + 1},
                                           CodePair{0x656D6163 /* "emac" */, CameraIdCode}));

TEST_F(CameraInstanceTest, FailedSlotStoresNoneAndAllocatesNothing) {
  host.slotsAvailable = false;
  InstanceSlot *slotOut = unwritten;
  createWith(CameraClassCode, CameraIdCode, &slotOut);
  // A failed slot request still writes nullptr to the output, unlike the wrong-code case, which
  // leaves it untouched.
  EXPECT_EQ(slotOut, nullptr);
  EXPECT_THAT(serviceNames(host.calls()), ElementsAre("HostInstanceSlot"));
  EXPECT_EQ(host.allocations(), 0u);
  EXPECT_EQ(upKeyAnswer(), 0);

  host.slotsAvailable = true;
  InstanceSlot *current = session.create();
  host.slotsAvailable = false;
  createWith(CameraClassCode, CameraIdCode, &slotOut);
  EXPECT_EQ(slotOut, nullptr);
  session.key(KeyEnd);
  EXPECT_EQ(instanceIn(current).command, CmdResetDistance) << "current instance kept";
}

TEST_F(CameraInstanceTest, FailedAllocationStoresNoneInSlot) {
  HostServices table = host.services();
  // Only a copy of the host's table gets the swapped entry, and it takes effect once initPrivate
  // hands it over.
  table.entries[HostEntryInstanceSlot] = reinterpret_cast<TarvexEntry>(&dirtySlotService);
  session.exports().initPrivate(&table, host::kStandInReferenceNumber);
  host.memoryAvailable = false;

  // A non-null value already in the slot makes the plug-in's nullptr store visible.
  dirtySlot = unwritten;
  InstanceSlot *slotOut = nullptr;
  createWith(CameraClassCode, CameraIdCode, &slotOut);
  EXPECT_EQ(slotOut, &dirtySlot);
  EXPECT_EQ(dirtySlot, nullptr);
  EXPECT_EQ(upKeyAnswer(), 0) << "no current instance";

  host.memoryAvailable = true;
  // The real table comes back for one successful create, so a current instance exists before the
  // second failed allocation.
  session.exports().initPrivate(&host.services(), host::kStandInReferenceNumber);
  InstanceSlot *current = session.create();
  session.exports().initPrivate(&table, host::kStandInReferenceNumber);
  host.memoryAvailable = false;
  dirtySlot = unwritten;
  createWith(CameraClassCode, CameraIdCode, &slotOut);
  EXPECT_EQ(dirtySlot, nullptr);
  session.key(KeyEnd);
  EXPECT_EQ(instanceIn(current).command, CmdResetDistance) << "current instance kept";

  // The empty slot is safe to use.
  host.clearCalls();
  Vec3 out{1, 2, 3};
  const Vec3 where{};
  const double angles[2] = {};
  // Update and Destroy on a slot holding nullptr must make no host call and report no breach.
  host::guarded(TARVEX_CALLBACK(session.callbacks(), Update))(&dirtySlot, &where, angles, &out);
  session.destroy(&dirtySlot);
  EXPECT_THAT(host.calls(), IsEmpty());
  EXPECT_THAT(host.breaches(), IsEmpty());
}

TEST_F(CameraInstanceTest, DestroyFreesInstanceAndClearsSlot) {
  slot = session.create();
  void *block = *slot;
  host.clearCalls();
  session.destroy(slot);

  // Destroy calls only HostFree, with the block it allocated, then leaves the slot holding nullptr
  // and writes nothing into the freed block.
  ASSERT_THAT(serviceNames(host.calls()), ElementsAre("HostFree"));
  EXPECT_EQ(host.calls()[0].address, block);
  EXPECT_EQ(*slot, nullptr);
  EXPECT_EQ(host.liveBlocks(), 0u);
  EXPECT_THAT(host.freedBlocksWritten(), IsEmpty());

  host.clearCalls();
  EXPECT_EQ(upKeyAnswer(), 0) << "current instance cleared";
  // With the slot cleared, a second destroy and a frame on it find nothing to act on.
  session.destroy(slot);
  frame();
  EXPECT_THAT(host.calls(), IsEmpty()) << "the cleared slot is a no-op";
  EXPECT_THAT(host.breaches(), IsEmpty());
}

class DestroyEitherTest : public CameraInstanceTest, public ::testing::WithParamInterface<int> {};

// Destroying either instance, the current one or the older one, leaves no current instance: each
// listed key answers 0 without a host call, while the survivor keeps its block and its command.
TEST_P(DestroyEitherTest, ClearsCurrentInstanceWhileTheOtherLives) {
  InstanceSlot *instances[2] = {session.create(), session.create()};
  InstanceSlot *destroyed = instances[GetParam()];
  InstanceSlot *survivor = instances[1 - GetParam()];
  session.destroy(destroyed);

  host.clearCalls();
  for (const uint32_t code : {KeyUp, KeyLeft, KeyRight, KeyEnd, KeyDown, KeyPageUp}) {
    EXPECT_EQ(session.key(code), 0) << code;
  }
  EXPECT_THAT(host.calls(), IsEmpty());
  EXPECT_EQ(instanceIn(survivor).command, CmdNone);

  slot = survivor;
  frame();
  // Four calls make a placing frame, since the survivor had never been updated.
  EXPECT_EQ(host.calls().size(), 4u) << "the survivor is still updated";
  session.destroy(survivor);
  EXPECT_EQ(host.liveBlocks(), 0u);
  EXPECT_THAT(host.breaches(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(FirstOrSecond, DestroyEitherTest, ::testing::Values(0, 1));

TEST_F(CameraInstanceTest, DestroyOfEmptySlotCallsNothing) {
  slot = session.create();
  host.clearCalls();
  InstanceSlot empty = nullptr;
  // Unlike destroying a real instance, destroying an empty slot keeps the current instance.
  session.destroy(&empty);
  EXPECT_THAT(host.calls(), IsEmpty());
  EXPECT_EQ(upKeyAnswer(), 1) << "current instance kept";
}

TEST_F(CameraInstanceTest, QueryAnswersZeroAndCallsNothing) {
  const auto query = host::guarded(TARVEX_CALLBACK(session.callbacks(), Query));
  EXPECT_EQ(query(), 0);
  slot = session.create();
  session.key(KeyDown);
  host.clearCalls();
  EXPECT_EQ(query(), 0);
  EXPECT_EQ(query(), 0);
  EXPECT_THAT(host.calls(), IsEmpty());
  EXPECT_EQ(instance().command, CmdBack);
}

TEST_F(CameraInstanceTest, ManyInstancesLeaveNoBlockBehind) {
  std::vector<InstanceSlot *> slots;
  std::set<void *> blocks;
  for (int i = 0; i < 5; ++i) {
    slots.push_back(session.create());
    blocks.insert(*slots.back());
  }
  EXPECT_EQ(std::set<InstanceSlot *>(slots.begin(), slots.end()).size(), 5u);
  EXPECT_EQ(blocks.size(), 5u);
  // Destroying out of creation order and twice per slot: the second destroy finds the slot
  // cleared, so five allocations end with no live block and no breach.
  for (const int i : {2, 0, 4, 1, 3}) {
    session.destroy(slots[i]);
    session.destroy(slots[i]);
  }
  EXPECT_EQ(host.allocations(), 5u);
  EXPECT_EQ(host.liveBlocks(), 0u);
  EXPECT_THAT(host.breaches(), IsEmpty());
  EXPECT_THAT(host.freedBlocksWritten(), IsEmpty());
}

} // namespace
} // namespace tarvex::test
