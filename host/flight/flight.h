// A flight recorder: the plug-in flown by a stand-in host, one record per frame of what the
// plug-in reported (status text, view angles) and the position it wrote.
#pragma once

#include "host/loader/plugin_session.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tarvex::host {

struct FlightSettings {
  Vec3 target{0.0, 0.0, 0.0};
  double targetDrift = 0.0; // added to the target's height on every frame after the first
  std::array<double, 2> startAngles{0.5, 0.3};
  int framesPerKey = 1;
  // Host clock advance before each scripted key: inside the plug-in's repeat window for Up.
  uint32_t clockStep = 100000;
};

struct FrameRecord {
  int frame = 0;
  std::optional<uint32_t> key; // sent just before this frame
  bool taken = false;          // the key callback's answer
  uint32_t clock = 0;
  Vec3 target{};
  Vec3 camera{};                              // as the update wrote it
  std::optional<std::string> status;          // the last text handed to HostShowText
  std::optional<std::array<float, 2>> angles; // the last angles handed to HostSetAngles

  double distance() const; // camera to target
};

// The plug-in loaded from a private copy, initialised, one camera created and its label asked.
class CameraFlight {
public:
  CameraFlight(const std::filesystem::path &plugin, const FlightSettings &settings);
  ~CameraFlight();
  CameraFlight(const CameraFlight &) = delete;
  CameraFlight &operator=(const CameraFlight &) = delete;

  const std::string &label() const { return label_; }
  const FlightSettings &settings() const { return settings_; }
  const std::vector<FrameRecord> &frames() const { return frames_; }

  // What HostClock answers from now on.
  void setClock(uint32_t now) { host_.clock = now; }
  uint32_t clock() const { return host_.clock; }

  // Sends the key, when there is one, then runs one frame.
  const FrameRecord &frame(std::optional<uint32_t> key = std::nullopt);

private:
  FlightSettings settings_;
  StandInHost host_;
  PluginSession session_;
  InstanceSlot *slot_ = nullptr;
  std::string label_;
  std::vector<FrameRecord> frames_;
};

// Frame 0 places the camera; then each key follows settings.clockStep after the previous one
// (the first one clockStep after 0) and is followed by settings.framesPerKey frames.
void flyKeyScript(CameraFlight &flight, const std::vector<uint32_t> &keys);

// The swing angle a Left or Right key carried out on `after` turned the view by, from the first
// angles before and after it; none for other frames.
std::optional<double> impliedSwingAngle(const FrameRecord &before, const FrameRecord &after);

} // namespace tarvex::host
