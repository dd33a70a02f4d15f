#include "support/scripted_flight.h"

#include "host/loader/plugin_location.h"
#include "host/loader/plugin_session.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tarvex::test {
namespace {

std::vector<uint64_t> bitsOf(const std::vector<double> &values) {
  std::vector<uint64_t> bits;
  std::transform(values.begin(), values.end(), std::back_inserter(bits),
                 [](double value) { return std::bit_cast<uint64_t>(value); });
  return bits;
}

// Only basic IEEE operations, each correctly rounded, so every build and machine computes the same
// bits; the angles are scaled rather than passed through trigonometry.
Vec3 exactPolarToPoint(const Vec3 &base, const Polar3 &offset) {
  return {base.x + offset.distance * (offset.angle1 / 3.0),
          base.y + offset.distance * (offset.angle2 / 7.0), base.z + offset.distance / 11.0};
}

Polar3 exactPointToPolar(const Vec3 &point, const Vec3 &target) {
  const double dx = target.x - point.x;
  const double dy = target.y - point.y;
  const double dz = target.z - point.z;
  // The distance is the sum |dx| + |dy| + |dz| and the angles are small linear offsets, again
  // avoiding any maths-library call.
  return {dx / 1000.0 + 0.1, dy / 1000.0 - 0.2, std::fabs(dx) + std::fabs(dy) + std::fabs(dz)};
}

} // namespace

FlightRecord flyScriptedFlight() {
  host::StandInHost host;
  host.polarToPoint = exactPolarToPoint;
  host.pointToPolar = exactPointToPolar;
  host::PluginSession session{host::defaultPluginPath(), host};
  const Vec3 target{120.5, -40.25, 7.0};
  const std::array<double, 2> startAngles{0.3, 0.1};

  FlightRecord flight;
  InstanceSlot *slot = session.create();
  flight.label = session.label();
  flight.positions.push_back(session.update(slot, target, startAngles));
  for (const uint32_t key :
       {KeyUp, KeyLeft, KeyLeft, KeyRight, KeyDown, KeyEnd, KeyUp, KeyUp, KeyUp}) {
    // The host clock advances 1000 before each key, so time-dependent behaviour sees the same
    // steps on every run.
    host.clock += 1000;
    flight.keyAnswers.push_back(session.key(key));
    flight.positions.push_back(session.update(slot, target, startAngles));
  }
  session.destroy(slot);
  // Copied after destroy, so the log also holds the calls made while tearing the instance down.
  for (const host::HostCall &call : host.calls()) {
    flight.calls.push_back({call.entry, bitsOf(call.args), bitsOf(call.result), call.text});
  }
  return flight;
}

std::ptrdiff_t firstDifferingCall(const FlightRecord &a, const FlightRecord &b) {
  const auto [inA, inB] =
      std::mismatch(a.calls.begin(), a.calls.end(), b.calls.begin(), b.calls.end());
  // With four iterators the comparison stops at the shorter record; records of 5 and 7 calls that
  // agree so far differ at index 5.
  return inA == a.calls.end() && inB == b.calls.end() ? -1 : inA - a.calls.begin();
}

// Flattens x, y, z frame by frame: the ten frames of the scripted flight give thirty values.
std::vector<uint64_t> positionBits(const FlightRecord &flight) {
  std::vector<uint64_t> bits;
  for (const Vec3 &position : flight.positions) {
    bits.insert(bits.end(),
                {std::bit_cast<uint64_t>(position.x), std::bit_cast<uint64_t>(position.y),
                 std::bit_cast<uint64_t>(position.z)});
  }
  return bits;
}

} // namespace tarvex::test
