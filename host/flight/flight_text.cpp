#include "host/flight/flight_text.h"

#include "host/flight/key_script.h"

#include <charconv>
#include <cstdio>

namespace tarvex::host {
namespace {

template <typename Number> std::string exact(Number value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof(text), value).ptr);
}

std::string quoted(const std::string &text) {
  std::string field = "\"";
  for (const char c : text) {
    field += c;
    if (c == '"') {
      field += '"';
    }
  }
  return field + "\"";
}

} // namespace

std::string frameTableHeader() {
  char line[128];
  std::snprintf(line, sizeof(line), "%5s  %-6s %-5s %11s %11s %11s  %-18s  %10s %10s", "frame",
                "key", "taken", "x", "y", "z", "status", "angle1", "angle2");
  return line;
}

std::string frameTableLine(const FrameRecord &frame) {
  const std::string key = frame.key ? keyName(*frame.key) : "-";
  const char *taken = frame.key ? (frame.taken ? "yes" : "no") : "-";
  const std::string status = frame.status ? "\"" + *frame.status + "\"" : "-";
  char angles[32] = "         -          -";
  if (frame.angles) {
    std::snprintf(angles, sizeof(angles), "%10.6f %10.6f", double((*frame.angles)[0]),
                  double((*frame.angles)[1]));
  }
  char line[256];
  std::snprintf(line, sizeof(line), "%5d  %-6s %-5s %11.3f %11.3f %11.3f  %-18s  %s", frame.frame,
                key.c_str(), taken, frame.camera.x, frame.camera.y, frame.camera.z, status.c_str(),
                angles);
  return line;
}

std::string traceCsvHeader() {
  return "frame,key,code,taken,clock,target_x,target_y,target_z,x,y,z,status,angle1,angle2,"
         "distance\n";
}

std::string traceCsvRow(const FrameRecord &frame) {
  std::string csv;
  const auto field = [&csv](const std::string &text, char after = ',') {
    csv += text;
    csv += after;
  };
  field(std::to_string(frame.frame));
  field(frame.key ? keyName(*frame.key) : "");
  field(frame.key ? std::to_string(*frame.key) : "");
  field(frame.key ? (frame.taken ? "1" : "0") : "");
  field(std::to_string(frame.clock));
  for (const double value : {frame.target.x, frame.target.y, frame.target.z, frame.camera.x,
                             frame.camera.y, frame.camera.z}) {
    field(exact(value));
  }
  field(frame.status ? quoted(*frame.status) : "");
  field(frame.angles ? exact((*frame.angles)[0]) : "");
  field(frame.angles ? exact((*frame.angles)[1]) : "");
  field(exact(frame.distance()), '\n');
  return csv;
}

} // namespace tarvex::host
