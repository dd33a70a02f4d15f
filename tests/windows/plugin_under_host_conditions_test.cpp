// The plug-in under the Windows host's conditions gives the same host calls and results, bit for
// bit: with the stack shifted off 16-byte alignment, and with the x87 unit set to any precision.
// The scripted geometry uses exact operations only, so any difference is the plug-in's.
#include "host/plugin_location.h"
#include "host/plugin_session.h"
#include "stack_check.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <float.h>
#include <string>
#include <vector>

namespace tarvex::test {
namespace {

struct RecordedCall {
  HostServiceIndex entry;
  std::vector<uint64_t> args;
  std::vector<uint64_t> result;
  std::string text;
  bool operator==(const RecordedCall &) const = default;
};

struct Flight {
  std::string label;
  std::vector<int32_t> keyAnswers;
  std::vector<uint64_t> positions;
  std::vector<RecordedCall> calls;
  bool operator==(const Flight &) const = default;
};

std::vector<uint64_t> bitsOf(const std::vector<double> &values) {
  std::vector<uint64_t> bits;
  for (const double value : values) {
    bits.push_back(std::bit_cast<uint64_t>(value));
  }
  return bits;
}

void appendBits(std::vector<uint64_t> &bits, const Vec3 &point) {
  bits.insert(bits.end(), {std::bit_cast<uint64_t>(point.x), std::bit_cast<uint64_t>(point.y),
                           std::bit_cast<uint64_t>(point.z)});
}

// Create, label, one frame, then each of the five keys (and Up again, close to the target) with
// a frame after it, then destroy.
Flight fly() {
  host::StandInHost host;
  host.polarToPoint = [](const Vec3 &base, const Polar3 &offset) {
    return Vec3{base.x + offset.distance * (offset.angle1 / 3.0),
                base.y + offset.distance * (offset.angle2 / 7.0), base.z + offset.distance / 11.0};
  };
  host.pointToPolar = [](const Vec3 &point, const Vec3 &target) {
    const double dx = target.x - point.x, dy = target.y - point.y, dz = target.z - point.z;
    return Polar3{dx / 1000.0 + 0.1, dy / 1000.0 - 0.2,
                  std::fabs(dx) + std::fabs(dy) + std::fabs(dz)};
  };
  host::PluginSession session{host::defaultPluginPath(), host};
  const Vec3 target{120.5, -40.25, 7.0};
  const std::array<double, 2> startAngles{0.3, 0.1};

  Flight flight;
  InstanceSlot *slot = session.create();
  flight.label = session.label();
  appendBits(flight.positions, session.update(slot, target, startAngles));
  for (const uint32_t key : {72u, 75u, 75u, 77u, 80u, 79u, 72u, 72u, 72u}) {
    host.clock += 1000;
    flight.keyAnswers.push_back(session.key(key));
    appendBits(flight.positions, session.update(slot, target, startAngles));
  }
  session.destroy(slot);
  for (const host::HostCall &call : host.calls()) {
    flight.calls.push_back({call.entry, bitsOf(call.args), bitsOf(call.result), call.text});
  }
  return flight;
}

class ShiftedStackTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(ShiftedStackTest, FlightMatchesTheAlignedOne) {
  Flight aligned;
  {
    ForcedStackShift forced(0);
    aligned = fly();
  }
  ForcedStackShift forced(GetParam());
  EXPECT_TRUE(fly() == aligned);
  EXPECT_EQ(aligned.keyAnswers, (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 1, 1}));
}

INSTANTIATE_TEST_SUITE_P(ByteShifts, ShiftedStackTest, ::testing::Values(4, 8, 12));

class X87PrecisionTest : public ::testing::TestWithParam<unsigned> {
protected:
  ~X87PrecisionTest() override { _controlfp(initial_, _MCW_PC); }
  const unsigned initial_ = _controlfp(0, 0) & _MCW_PC;
};

TEST_P(X87PrecisionTest, FlightMatchesTheOneAtStartupPrecision) {
  const Flight reference = fly();
  _controlfp(GetParam(), _MCW_PC);
  EXPECT_TRUE(fly() == reference);
}

INSTANTIATE_TEST_SUITE_P(Precisions, X87PrecisionTest, ::testing::Values(_PC_24, _PC_53, _PC_64));

} // namespace
} // namespace tarvex::test
