// A flight recorder: the plug-in flown by a stand-in host, one record per frame of what the
// plug-in reported (status text, view angles) and the position it wrote.
#pragma once

#include "host/loader/plugin_session.h"

#include <array>
#include <cstdint>
#include <functional>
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

// Takes each frame as it is flown.
using FrameSink = std::function<void(const FrameRecord &)>;

// The plug-in loaded from a private copy, initialised, one camera created and its label asked.
// Without a sink every frame is kept in frames(); with one, each frame goes to the sink and only
// the last is kept, so a flight of any length runs in constant memory.
class CameraFlight {
public:
  CameraFlight(const std::filesystem::path &plugin, const FlightSettings &settings,
               FrameSink sink = {});
  ~CameraFlight();
  CameraFlight(const CameraFlight &) = delete;
  CameraFlight &operator=(const CameraFlight &) = delete;

  const std::string &label() const { return label_; }
  const FlightSettings &settings() const { return settings_; }
  const std::vector<FrameRecord> &frames() const { return frames_; }
  int frameCount() const { return frameCount_; }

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
  FrameSink sink_;
  std::vector<FrameRecord> frames_; // every frame without a sink, else the last one
  int frameCount_ = 0;
};

struct KeyRun;

// The most frames a key script may ask for after frame 0 (keys times frames per key).
inline constexpr uint64_t kMostScriptedFrames = 10'000'000;

// Frames after frame 0 that the script asks for: keys times frames per key.
uint64_t scriptedFrames(const std::vector<KeyRun> &script, int framesPerKey);

// Frame 0 places the camera; then each key follows settings.clockStep after the previous one
// (the first one clockStep after 0) and is followed by settings.framesPerKey frames.
void flyKeyScript(CameraFlight &flight, const std::vector<KeyRun> &script);

// The swing angle a Left or Right key carried out on `after` turned the view by, from the first
// angles before and after it; none for other frames.
std::optional<double> impliedSwingAngle(const FrameRecord &before, const FrameRecord &after);

} // namespace tarvex::host
