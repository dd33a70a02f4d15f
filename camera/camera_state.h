// Camera instances, the label, and the navigation state shared by every instance.
#pragma once

#include "tarvex/tarvex_abi.h"

namespace tarvex {

inline constexpr uint32_t kCameraRecordSize = sizeof(CameraInstance);
inline constexpr float kEyeHeight = 10.0f;
inline constexpr float kSwingReset = 0.2f;
inline constexpr char kCameraLabel[] = "Move View";
inline constexpr int32_t kStatusTextSize = 128;

// Module-wide navigation state: one copy per loaded library, used only from the host's thread.
extern constinit CameraInstance *currentInstance; // the instance created last, or none
extern constinit bool placePending;               // the next update places the camera afresh
extern constinit float swingAngle;                // radians turned by a swing command
extern constinit CameraCommand forwardCommand;    // what the Up key stores
extern constinit uint32_t lastUpTime;             // HostClock at the last Up key
extern constinit Vec3 workPoint;                  // last result of HostPolarToPoint
extern constinit Polar3 lastPolar;                // camera-to-target, measured by the last update
extern constinit char statusText[kStatusTextSize];

// The instance held in a slot the host hands back, or none.
CameraInstance *instanceIn(const InstanceSlot *slot);

void TARVEX_CDECL CameraCreate(uint32_t classCode, uint32_t idCode, InstanceSlot **slotOut);
void TARVEX_CDECL CameraDestroy(InstanceSlot *slot);
int32_t TARVEX_CDECL CameraQuery(void);
char *TARVEX_CDECL CameraName(void *ignored, char *buffer, int32_t length);

} // namespace tarvex
