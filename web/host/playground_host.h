// The browser's host: the plug-in, linked in, driven as the native host drives a loaded build:
// the service table handed over, DLLInit, one camera created and its label asked; then keys
// with the host clock and one update per frame. The plug-in's state is per module, so one
// PlaygroundHost runs at a time.
#pragma once

#include "host/stand_in/stand_in_host.h"

#include <array>
#include <deque>
#include <string>
#include <vector>

namespace tarvex::web {

// The stand-in host's handle and reference number, as the native host uses them.
inline constexpr uint32_t kHostHandle = 0x484F5354; // "HOST"
inline constexpr int32_t kReferenceNumber = 7;

struct FrameReport {
  Vec3 camera{};
  std::string status;            // the last text handed to HostShowText this frame
  std::array<float, 2> angles{}; // the last angles handed to HostSetAngles this frame
  bool shown = false;            // whether the plug-in showed anything this frame
};

class PlaygroundHost {
public:
  // With keepCallRecord every host call is kept until destruction, else only a frame's calls.
  explicit PlaygroundHost(bool keepCallRecord);
  ~PlaygroundHost();
  PlaygroundHost(const PlaygroundHost &) = delete;
  PlaygroundHost &operator=(const PlaygroundHost &) = delete;

  const std::string &label() const { return label_; }
  bool key(uint32_t code, uint32_t clock);
  const FrameReport &frame(const Vec3 &target, const std::array<double, 2> &startAngles);
  const FrameReport &lastFrame() const { return report_; }
  // Destroys the camera and calls DLLKill; the destructor does it when this was not called.
  void finish();

  // From now on the two geometry services answer with these values, three per call, in the
  // order the plug-in calls them; not a number once they run out.
  void replayGeometry(const std::vector<double> &answers);

  const std::vector<host::HostCall> &calls() const { return host_.calls(); }

private:
  double nextAnswer();

  host::StandInHost host_;
  bool keepCallRecord_;
  PluginCallbacks callbacks_{};
  PluginInfo info_{};
  InstanceSlot *slot_ = nullptr;
  bool finished_ = false;
  std::string label_;
  FrameReport report_;
  std::deque<double> answers_;
};

} // namespace tarvex::web
