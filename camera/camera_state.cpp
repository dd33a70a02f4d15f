/*
 * Creates, destroys and names camera instances for the host, and defines the navigation state they
 * share. CameraCreate fills a host-allocated record, stores it in the host's slot and makes it
 * current. CameraDestroy frees the record and clears both the slot and the current instance.
 * CameraName writes the label; a buffer that did not already hold it marks the camera for placing
 * afresh, unless the host blocks resets.
 */
#include "camera/camera_state.h"

#include "plugin/services/host_services.h"

#include <cstring>

namespace tarvex {

constinit CameraInstance *currentInstance = nullptr;
constinit bool placePending = true;
constinit float swingAngle = kSwingReset;
constinit CameraCommand forwardCommand = CmdForward;
constinit uint32_t lastUpTime = 0;
constinit Vec3 workPoint{};
constinit Polar3 lastPolar{};
constinit char statusText[kStatusTextSize] = {};

namespace {

constexpr int32_t kLabelBytes = sizeof(kCameraLabel); // the nine characters and the NUL

bool holdsLabel(const char *buffer, int32_t length) {
  return length >= kLabelBytes && std::memcmp(buffer, kCameraLabel, kLabelBytes) == 0;
}

// Always leaves a terminated text: the label cut to length - 1 characters when it does not fit,
// zero-filled to length when it does.
void copyLabel(char *buffer, int32_t length) {
  if (length <= 0) {
    return;
  }
  if (length < kLabelBytes) {
    // A length of 4 copies "Mov" and puts the terminator at index 3.
    std::memcpy(buffer, kCameraLabel, static_cast<std::size_t>(length) - 1);
    buffer[length - 1] = '\0';
    return;
  }
  std::memcpy(buffer, kCameraLabel, kLabelBytes);
  // A length of 16 clears the six bytes after the label's ten.
  std::memset(buffer + kLabelBytes, 0, static_cast<std::size_t>(length - kLabelBytes));
}

} // namespace

CameraInstance *instanceIn(const InstanceSlot *slot) {
  return slot == nullptr ? nullptr : static_cast<CameraInstance *>(*slot);
}

void CameraCreate(uint32_t classCode, uint32_t idCode, InstanceSlot **slotOut) {
  if (idCode != CameraIdCode || classCode != CameraClassCode) {
    return;
  }
  InstanceSlot *slot = HostInstanceSlot();
  *slotOut = slot;
  if (slot == nullptr) {
    return;
  }
  auto *instance = static_cast<CameraInstance *>(HostAlloc(kCameraRecordSize));
  if (instance != nullptr) {
    instance->height = kEyeHeight;
    instance->reserved = 0;
    instance->command = CmdNone;
    instance->placed = 0;
    currentInstance = instance;
  }
  *slot = instance;
}

void CameraDestroy(InstanceSlot *slot) {
  CameraInstance *instance = instanceIn(slot);
  if (instance == nullptr) {
    return;
  }
  HostFree(instance);
  *slot = nullptr;
  currentInstance = nullptr;
}

int32_t CameraQuery(void) { return 0; }

char *CameraName(void * /*ignored*/, char *buffer, int32_t length) {
  if (!holdsLabel(buffer, length) && HostResetBlocked() == 0) {
    placePending = true;
  }
  copyLabel(buffer, length);
  return buffer;
}

} // namespace tarvex
