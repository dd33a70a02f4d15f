/*
 * Tests the name callback, which writes the label "Move View" into a host buffer of a given length
 * and returns that buffer. Unless the buffer already held the full label, it also asks the host
 * HostResetBlocked. A zero answer makes the next frame place the camera afresh, 1000 units along
 * the start angles. Buffers are sized exactly and prefilled, so any write past the end or any
 * stale byte shows.
 */
#include "camera_fixture.h"

#include <climits>
#include <cstring>
#include <memory>

namespace tarvex::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kLabel[] = "Move View";
constexpr unsigned char kUntouched = 0xEE;

// What the host's buffer holds before the call.
struct BufferText {
  const char *name;
  std::string bytes; // written from the start, cut to the buffer's length
  bool isLabel;
};

const BufferText kTexts[] = {
    {"label", std::string(kLabel, sizeof(kLabel)), true},
    {"empty", std::string(1, '\0'), false},
    {"label less its last letter", std::string("Move Vie", 9), false},
    {"label with one more letter", std::string("Move View!", 11), false},
    {"label in lower case", std::string("move view", 10), false},
    {"other text", std::string("Tarvex", 7), false},
};

class LabelTest : public ScriptedCameraTest {
protected:
  LabelTest() { createPlaced(); }

  // A buffer of exactly `length` bytes, so the sanitizer sees any access past it.
  static std::unique_ptr<char[]> bufferHolding(const BufferText &text, int32_t length) {
    // Zero or negative lengths give an empty buffer, so the callback must not write at all.
    const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
    auto buffer = std::make_unique<char[]>(size);
    // kUntouched marks bytes nobody wrote, so stale bytes after the label show up in the
    // comparison.
    std::memset(buffer.get(), kUntouched, size);
    std::memcpy(buffer.get(), text.bytes.data(), std::min(size, text.bytes.size()));
    return buffer;
  }

  char *name(char *buffer, int32_t length) {
    void *ignored = &sentinel; // any value; never read
    return host::guarded(TARVEX_CALLBACK(session.callbacks(), Name))(ignored, buffer, length);
  }

  // Whether the next frame places the camera afresh: 1000 units along the start angles.
  bool nextFramePlacesAfresh() {
    host.clearCalls();
    frame();
    const auto placements = host.callsTo(HostEntryPolarToPoint);
    if (placements.empty()) {
      return false;
    }
    EXPECT_TRUE(sameBits(placements[0].args,
                         {target.x, target.y, target.z, startAngles[0], startAngles[1], 1000.0}));
    return true;
  }

  int sentinel = 0;
};

class LabelLengthTest : public LabelTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(LabelLengthTest, WritesTerminatedLabelWithinLengthAndAsksForPlacementUnlessHeld) {
  const int32_t length = GetParam();
  const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
  for (const BufferText &text : kTexts) {
    SCOPED_TRACE(text.name);
    auto buffer = bufferHolding(text, length);
    std::string expected(buffer.get(), size);
    // With room for all 10 bytes of the label and its terminator, the rest of the buffer is
    // zeroed. With 1 to 9 bytes, the label is cut to length - 1 letters plus a terminator; length
    // 5 gives "Move" and a zero. At zero or below, nothing is compared.
    if (length >= 10) {
      expected = std::string(kLabel, sizeof(kLabel)) + std::string(size - sizeof(kLabel), '\0');
    } else if (length >= 1) {
      expected = std::string(kLabel, size - 1) + '\0';
    }
    // Only a buffer that already holds the whole label, terminator included, counts as held. A cut
    // label in a short buffer is rewritten and still asks the host.
    const bool held = text.isLabel && length >= 10;

    host.clearCalls();
    EXPECT_EQ(name(buffer.get(), length), buffer.get());
    EXPECT_EQ(std::string(buffer.get(), size), expected);
    if (held) {
      EXPECT_THAT(host.calls(), IsEmpty());
    } else {
      EXPECT_THAT(serviceNames(host.calls()), ElementsAre("HostResetBlocked"));
    }
    EXPECT_EQ(nextFramePlacesAfresh(), !held);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, LabelLengthTest,
                         ::testing::Values(INT32_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                           13, 14, 15, 16, 64));

struct ResetCase {
  bool bufferHoldsLabel;
  int32_t resetBlocked;
  bool asksHost;
  bool placesAfresh;
};

class LabelResetTest : public LabelTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(LabelResetTest, PlacementFollowsTheHostsAnswer) {
  host.resetBlocked = GetParam().resetBlocked;
  char buffer[16] = "Other";
  if (GetParam().bufferHoldsLabel) {
    std::strcpy(buffer, kLabel);
  }
  host.clearCalls();
  name(buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, kLabel);
  EXPECT_EQ(host.callsTo(HostEntryResetBlocked).size(), GetParam().asksHost ? 1u : 0u);
  EXPECT_EQ(nextFramePlacesAfresh(), GetParam().placesAfresh);
}

// Any nonzero resetBlocked, negative values included, blocks the fresh placement. A held label
// skips the question entirely.
INSTANTIATE_TEST_SUITE_P(
    Answers, LabelResetTest,
    ::testing::Values(ResetCase{true, 0, false, false}, ResetCase{true, 1, false, false},
                      ResetCase{false, 0, true, true}, ResetCase{false, 1, true, false},
                      ResetCase{false, -1, true, false}, ResetCase{false, INT32_MIN, true, false}));

TEST_F(LabelTest, NeitherBlockedRequestNorHeldLabelCancelsAPendingPlacement) {
  char buffer[16] = "Other";
  // The first call requests a placement while nothing blocks it.
  name(buffer, sizeof(buffer));
  host.resetBlocked = 1;
  std::strcpy(buffer, "Other");
  // Later calls, one blocked and one with the label held, must not withdraw that request.
  name(buffer, sizeof(buffer));
  name(buffer, sizeof(buffer));
  EXPECT_TRUE(nextFramePlacesAfresh());
  EXPECT_FALSE(nextFramePlacesAfresh()) << "the placement clears the request";
}

} // namespace
} // namespace tarvex::test
