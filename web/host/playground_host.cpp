/*
 * Runs the linked-in plug-in through its callback table: the constructor hands over services,
 * initialises it, creates one camera and reads its name. key stamps the host clock first, and
 * frame runs one Update and folds that frame's recorded host calls into report_.
 */
#include "web/host/playground_host.h"

#include <limits>

namespace tarvex::web {

PlaygroundHost::PlaygroundHost(bool keepCallRecord) : keepCallRecord_(keepCallRecord) {
  DLLInitPrivate(&host_.services(), kReferenceNumber);
  DLLInit(&callbacks_, &info_, kHostHandle);
  TARVEX_CALLBACK(callbacks_, Create)(CameraClassCode, CameraIdCode, &slot_);
  char buffer[32] = {};
  label_ = TARVEX_CALLBACK(callbacks_, Name)(nullptr, buffer, sizeof(buffer));
}

PlaygroundHost::~PlaygroundHost() { finish(); }

void PlaygroundHost::finish() {
  // The flag lets finish and the destructor both run while tearing down only once.
  if (!finished_) {
    finished_ = true;
    TARVEX_CALLBACK(callbacks_, Destroy)(slot_);
    DLLKill();
  }
}

bool PlaygroundHost::key(uint32_t code, uint32_t clock) {
  // Set before Key so it is in place while the plug-in handles the key.
  host_.clock = clock;
  return TARVEX_CALLBACK(callbacks_, Key)(code) != 0;
}

const FrameReport &PlaygroundHost::frame(const Vec3 &target,
                                         const std::array<double, 2> &startAngles) {
  if (!keepCallRecord_) {
    host_.clearCalls();
  }
  // Scanning starts here so calls kept from earlier frames are skipped.
  const std::size_t before = host_.calls().size();
  TARVEX_CALLBACK(callbacks_, Update)(slot_, &target, startAngles.data(), &report_.camera);
  // status and angles keep earlier values when absent; only shown says text came this frame.
  report_.shown = false;
  for (std::size_t index = before; index < host_.calls().size(); ++index) {
    const host::HostCall &call = host_.calls()[index];
    if (call.entry == HostEntryShowText) {
      report_.status = call.text;
      report_.shown = true;
    } else if (call.entry == HostEntrySetAngles) {
      report_.angles = {static_cast<float>(call.args[0]), static_cast<float>(call.args[1])};
    }
  }
  return report_;
}

void PlaygroundHost::replayGeometry(const std::vector<double> &answers) {
  answers_.assign(answers.begin(), answers.end());
  // Incoming arguments are ignored; each call consumes three queued answers.
  host_.polarToPoint = [this](const Vec3 &, const Polar3 &) {
    const double x = nextAnswer(), y = nextAnswer(), z = nextAnswer();
    return Vec3{x, y, z};
  };
  host_.pointToPolar = [this](const Vec3 &, const Vec3 &) {
    const double angle1 = nextAnswer(), angle2 = nextAnswer(), distance = nextAnswer();
    return Polar3{angle1, angle2, distance};
  };
}

double PlaygroundHost::nextAnswer() {
  if (answers_.empty()) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  const double answer = answers_.front();
  answers_.pop_front();
  return answer;
}

} // namespace tarvex::web
