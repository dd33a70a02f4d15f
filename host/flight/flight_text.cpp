/*
 * Formats frame records as fixed-width table lines and CSV rows. Every number first passes through
 * plainNan, so a NaN prints the same whatever its sign. CSV numbers use to_chars' shortest form,
 * which reads back to the same value, while the table rounds to fixed places. Status text is
 * escaped for a terminal in the table and as a cell in the CSV.
 */
#include "host/flight/flight_text.h"

#include "host/escape/escape.h"
#include "host/flight/key_script.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tarvex::host {
namespace {

// "nan" for every NaN, whatever its sign bit.
template <typename Number> Number plainNan(Number value) {
  return std::isnan(value) ? std::numeric_limits<Number>::quiet_NaN() : value;
}

template <typename Number> std::string exact(Number value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof(text), plainNan(value)).ptr);
}

// printf into a string of whatever length it takes.
template <typename... Values> std::string formatted(const char *format, Values... values) {
  // The first call only measures. The string is sized to that length, and the second call writes
  // size()+1 bytes, whose last is the terminating null that std::string keeps past its size.
  std::string text(std::snprintf(nullptr, 0, format, values...), '\0');
  std::snprintf(text.data(), text.size() + 1, format, values...);
  return text;
}

} // namespace

std::string frameTableHeader() {
  char line[128];
  // The widths match the fields of frameTableLine.
  std::snprintf(line, sizeof(line), "%5s  %-6s %-5s %11s %11s %11s  %-18s  %10s %10s", "frame",
                "key", "taken", "x", "y", "z", "status", "angle1", "angle2");
  return line;
}

std::string frameTableLine(const FrameRecord &frame) {
  const std::string key = frame.key ? keyName(*frame.key) : "-";
  // "-" marks a frame without a key, so no yes or no is shown.
  const char *taken = frame.key ? (frame.taken ? "yes" : "no") : "-";
  std::string status = "-";
  if (frame.status) {
    // Escaped before the quotes are added, so the quotes frame the escaped text.
    status = '"' + escape::terminalText(*frame.status);
    status += '"';
  }
  // The placeholder is 21 characters wide, matching two %10.6f fields and the space between them.
  const std::string angles = frame.angles
                                 ? formatted("%10.6f %10.6f", double(plainNan((*frame.angles)[0])),
                                             double(plainNan((*frame.angles)[1])))
                                 : "         -          -";
  return formatted("%5d  %-6s %-5s %11.3f %11.3f %11.3f  %-18s  %s", frame.frame, key.c_str(),
                   taken, plainNan(frame.camera.x), plainNan(frame.camera.y),
                   plainNan(frame.camera.z), status.c_str(), angles.c_str());
}

std::string traceCsvHeader() {
  return "frame,key,code,taken,clock,target_x,target_y,target_z,x,y,z,status,angle1,angle2,"
         "distance\n";
}

std::string traceCsvRow(const FrameRecord &frame) {
  std::string csv;
  // Each field is followed by a comma, and the last field by a newline.
  const auto field = [&csv](const std::string &text, char after = ',') {
    csv += text;
    csv += after;
  };
  field(std::to_string(frame.frame));
  // Key fields are empty rather than "-" when no key was sent.
  field(frame.key ? keyName(*frame.key) : "");
  field(frame.key ? std::to_string(*frame.key) : "");
  field(frame.key ? (frame.taken ? "1" : "0") : "");
  field(std::to_string(frame.clock));
  for (const double value : {frame.target.x, frame.target.y, frame.target.z, frame.camera.x,
                             frame.camera.y, frame.camera.z}) {
    field(exact(value));
  }
  field(frame.status ? escape::csvCell(*frame.status) : "");
  field(frame.angles ? exact((*frame.angles)[0]) : "");
  field(frame.angles ? exact((*frame.angles)[1]) : "");
  // Distance is computed from the record here, not stored in it.
  field(exact(frame.distance()), '\n');
  return csv;
}

} // namespace tarvex::host
