// Plays the model's host calls against the calls the plug-in really made, in order. Each must name
// the same service with the same arguments, bit for bit (any not-a-number matches any other); the
// answers the host really gave go back to the model. The first difference is thrown as a Breach.
#pragma once

#include "host/stand_in/stand_in_host.h"
#include "host/validate/navigation_model.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tarvex::validate {

class HostCallMatcher : public ModelHost {
public:
  explicit HostCallMatcher(const std::vector<host::HostCall> &calls) : calls_(calls) {}

  // Throws when the plug-in made more calls than the model.
  void expectNoMore() const;
  std::size_t matched() const { return next_; }

  InstanceSlot *instanceSlot(int32_t referenceNumber) override;
  void *alloc(uint32_t minimumSize) override;
  void free(void *block) override;
  Vec3 polarToPoint(const Vec3 &base, const Polar3 &offset, const char *purpose) override;
  Polar3 pointToPolar(const Vec3 &point, const Vec3 &target) override;
  uint32_t activeCamera() override;
  void setAngles(float angle1, float angle2, int32_t mode) override;
  void showText(const std::string &text, int32_t mode) override;
  uint32_t clock() override;
  int32_t resetBlocked() override;

private:
  struct Expected {
    HostServiceIndex entry;
    std::string purpose; // said in the message, e.g. "HostPolarToPoint for the back step"
    std::vector<double> args;
    std::vector<const char *> argNames;
  };
  const host::HostCall &take(const Expected &expected);

  const std::vector<host::HostCall> &calls_;
  std::size_t next_ = 0;
};

// Same bits, or both not a number.
bool sameValue(double expected, double actual);
// Full precision, for messages.
std::string exactly(double value);
// A host call as the plug-in made it, for messages.
std::string describeHostCall(const host::HostCall &call);

} // namespace tarvex::validate
