// The functions the page calls. Numbers cross as plain values; texts and arrays are read from
// the module's memory through the pointers returned, valid until the next call.
#include "web/host/call_record.h"
#include "web/host/playground_host.h"

#include <memory>

namespace {

std::unique_ptr<tarvex::web::PlaygroundHost> session;
std::vector<double> replayAnswers;
std::string callRecord;
double frameValues[6];

} // namespace

extern "C" {

// Starts a fresh session and answers the camera's label.
const char *playgroundStart(int32_t keepCallRecord) {
  session.reset();
  session = std::make_unique<tarvex::web::PlaygroundHost>(keepCallRecord != 0);
  return session->label().c_str();
}

// Destroys the camera, ends the session and answers the host calls it kept, as text.
const char *playgroundStop() {
  session->finish();
  callRecord = tarvex::web::callRecordText(session->calls());
  session.reset();
  return callRecord.c_str();
}

int32_t playgroundKey(uint32_t code, uint32_t clock) { return session->key(code, clock) ? 1 : 0; }

// One frame: x, y, z of the camera, the two view angles, and 1 when the plug-in showed them.
const double *playgroundFrame(double targetX, double targetY, double targetZ, double startAngle1,
                              double startAngle2) {
  const tarvex::web::FrameReport &report =
      session->frame({targetX, targetY, targetZ}, {startAngle1, startAngle2});
  frameValues[0] = report.camera.x;
  frameValues[1] = report.camera.y;
  frameValues[2] = report.camera.z;
  frameValues[3] = report.angles[0];
  frameValues[4] = report.angles[1];
  frameValues[5] = report.shown ? 1.0 : 0.0;
  return frameValues;
}

// The status text the plug-in showed on the last frame.
const char *playgroundStatus() { return session->lastFrame().status.c_str(); }

// Room for `count` geometry answers, filled by the page before playgroundReplay.
double *playgroundReplayBuffer(int32_t count) {
  replayAnswers.assign(static_cast<std::size_t>(count), 0.0);
  return replayAnswers.data();
}

void playgroundReplay() { session->replayGeometry(replayAnswers); }
}
