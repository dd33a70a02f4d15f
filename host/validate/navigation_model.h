// A reference model of the camera's navigation rules, written from the host contract alone. Call by
// call it predicts which host services a correct plug-in calls, with which arguments, what it
// answers and what it writes where the host can see it. The host's answers come from a ModelHost,
// handed to every call.
#pragma once

#include "tarvex/tarvex_abi.h"

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace tarvex::validate {

// height, reserved, x, y and command: the least a camera instance can occupy.
inline constexpr uint32_t kInstanceFieldBytes = 28;

class ModelHost {
public:
  virtual ~ModelHost() = default;
  virtual InstanceSlot *instanceSlot(int32_t referenceNumber) = 0;
  // A block of at least `minimumSize` bytes, or none.
  virtual void *alloc(uint32_t minimumSize) = 0;
  virtual void free(void *block) = 0;
  // `purpose` says which placement or command the call serves.
  virtual Vec3 polarToPoint(const Vec3 &base, const Polar3 &offset, const char *purpose) = 0;
  virtual Polar3 pointToPolar(const Vec3 &point, const Vec3 &target) = 0;
  virtual uint32_t activeCamera() = 0;
  virtual void setAngles(float angle1, float angle2, int32_t mode) = 0;
  virtual void showText(const std::string &text, int32_t mode) = 0;
  virtual uint32_t clock() = 0;
  virtual int32_t resetBlocked() = 0;
};

class NavigationModel {
public:
  explicit NavigationModel(int32_t referenceNumber) : referenceNumber_(referenceNumber) {}

  // What the plug-in writes to the host's variable: a slot address, or nothing at all.
  std::optional<InstanceSlot *> create(ModelHost &host, uint32_t classCode, uint32_t idCode);
  void destroy(ModelHost &host, const InstanceSlot *slot);
  // `buffer` holds the host's buffer before the call and the plug-in's writes after it.
  void name(ModelHost &host, std::span<char> buffer, int32_t length);
  int32_t key(ModelHost &host, uint32_t code);
  // The camera position written to the host, or nothing when the slot holds no instance.
  std::optional<Vec3> update(ModelHost &host, const InstanceSlot *slot, const Vec3 &target,
                             std::array<double, 2> startAngles);

  // What every slot the plug-in was handed holds.
  const std::map<const InstanceSlot *, void *> &slotContents() const { return slots_; }
  uint32_t lastUpTime() const { return lastUpTime_; }

private:
  struct Instance {
    double x = 0.0;
    double y = 0.0;
    float height = 10.0f;
    CameraCommand command = CmdNone;
    bool placed = false;
  };

  void *blockIn(const InstanceSlot *slot) const;
  void applyKey(ModelHost &host, uint32_t code, Instance &instance);
  void carryOut(ModelHost &host, Instance &instance, const Vec3 &target);

  int32_t referenceNumber_;
  std::map<const InstanceSlot *, void *> slots_;
  std::map<const void *, Instance> instances_;
  void *current_ = nullptr;
  bool placePending_ = true;
  float swingAngle_ = 0.2f;
  CameraCommand forwardCommand_ = CmdForward;
  uint32_t lastUpTime_ = 0;
  Vec3 workPoint_{};
  Polar3 lastPolar_{};
};

// "Tarvex d : %5d" of a measured distance cut toward zero; beyond the int32 range it shows the
// nearer bound, and not a number shows as "  nan".
std::string statusLine(double distance);

} // namespace tarvex::validate
