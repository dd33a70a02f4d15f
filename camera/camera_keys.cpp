/*
 * Turns five key codes into the pending command of the instance created last, but only while the
 * host's active camera is this one; the next update carries the command out. Left and Right shift
 * the shared swing angle, while Up, End and Down reset it.
 */
#include "camera/camera_keys.h"

#include "camera/camera_state.h"
#include "plugin/services/host_services.h"

namespace tarvex {
namespace {

constexpr float kSwingStep = 0.0017453292f; // 0.1 degree
constexpr uint32_t kUpRepeatWindow = 500000;

// A second Up key within the window keeps a reversed forward step reversed.
CameraCommand upCommand() {
  const uint32_t now = HostClock();
  // Unsigned subtraction survives a clock wrap: lastUpTime 4294967000 and now 200 give 496, inside
  // the window.
  if (now - lastUpTime > kUpRepeatWindow) {
    forwardCommand = CmdForward;
  }
  lastUpTime = now;
  return forwardCommand;
}

} // namespace

int32_t CameraKey(uint32_t code) {
  if (currentInstance == nullptr || HostActiveCamera() != CameraIdCode) {
    return 0;
  }
  switch (code) {
  case KeyUp:
    swingAngle = kSwingReset;
    currentInstance->command = upCommand();
    return 1;
  case KeyLeft:
    forwardCommand = CmdForward;
    swingAngle = swingAngle - kSwingStep;
    currentInstance->command = CmdSwingLeft;
    return 1;
  case KeyRight:
    forwardCommand = CmdForward;
    swingAngle = swingAngle + kSwingStep;
    currentInstance->command = CmdSwingRight;
    return 1;
  case KeyEnd:
    swingAngle = kSwingReset;
    currentInstance->command = CmdResetDistance;
    return 1;
  case KeyDown:
    swingAngle = kSwingReset;
    forwardCommand = CmdForward;
    currentInstance->command = CmdBack;
    return 1;
  default:
    forwardCommand = CmdForward;
    return 0;
  }
}

} // namespace tarvex
