/*
 * Draws the interactive flight screen with curses: a bordered map from drawFlightMap on the left,
 * and on the right a 40-column panel describing the newest frame and the recent keys.
 * drawFlyScreen erases the screen, writes the title, then either asks for a larger terminal when
 * flyScreenFits fails or draws the map, the panel and the bottom note, and refreshes once at the
 * end. Every write goes through put, which drops rows outside the screen and clips text at the
 * right edge. The panel reads frames.back(), so at least one frame is needed.
 */
#include "host/cli/fly_view.h"

#include "host/escape/escape.h"
#include "host/flight/flight_map.h"
#include "host/flight/key_script.h"

#include <curses.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace tarvex::host::cli {
namespace {

constexpr int kPanelWidth = 40;
constexpr int kSmallestMapWidth = 24;
// The panel's sixteen lines from row 2, the scale line and the note below them.
constexpr int kSmallestHeight = 20;

// Rows outside 0..LINES-1 are skipped, and mvaddnstr is limited to COLS - column characters, so
// long text is clipped rather than wrapped.
void put(int row, int column, const std::string &text) {
  if (row >= 0 && row < LINES && column < COLS) {
    mvaddnstr(row, column, text.c_str(), COLS - column);
  }
}

// Puts the text from `row` on, broken between words to fit the width; answers the next row.
int putWrapped(int row, const std::string &text) {
  // The width is at least 1, so each pass advances even when COLS is 0.
  const std::size_t width = std::max(1, COLS);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = std::min(text.size(), start + width);
    if (end < text.size()) {
      // rfind searches from `end` backwards, so a blank exactly at the limit also counts. Example:
      // width 10 and "keys wait until" finds the blank at 9, which gives "keys wait" and then
      // "until". When there is no blank after `start`, the word is cut hard at the width.
      const std::size_t blank = text.rfind(' ', end);
      end = blank != std::string::npos && blank > start ? blank : end;
    }
    put(row++, 0, text.substr(start, end - start));
    // Blanks after a break are skipped, so no line starts with a space; trailing blanks end the
    // loop.
    start = text.find_first_not_of(' ', end);
    start = start == std::string::npos ? text.size() : start;
  }
  return row;
}

// Text longer than 159 characters is truncated by snprintf.
std::string format(const char *pattern, auto... values) {
  char text[160];
  std::snprintf(text, sizeof(text), pattern, values...);
  return text;
}

std::string lastSwing(const std::vector<FrameRecord> &frames) {
  // Walks pairs from the newest backwards; `index-- > 1` keeps index - 1 valid. The first pair
  // with an implied swing wins, labelled with the later frame's key.
  for (std::size_t index = frames.size(); index-- > 1;) {
    if (const auto swing = impliedSwingAngle(frames[index - 1], frames[index])) {
      return format("%s %.6f (%.3f deg)", keyName(*frames[index].key).c_str(), *swing,
                    *swing * 180.0 / std::numbers::pi);
    }
  }
  // Fewer than two frames, or no pair with an implied swing.
  return "no swing yet";
}

// The newest keys that fit in `width`, oldest first.
std::string lastKeys(const std::vector<FrameRecord> &frames, std::size_t width) {
  std::string shown;
  // Newest keys first, each prepended so the result reads oldest first. Keys not taken are
  // bracketed. The loop stops at the first word that does not fit; the +1 counts a separator even
  // for the first word. Example: width 8 with Up then Down gives "Up Down".
  for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
    if (!frame->key) {
      continue;
    }
    const std::string name = keyName(*frame->key);
    const std::string word = frame->taken ? name : "[" + name + "]";
    if (shown.size() + word.size() + 1 > width) {
      break;
    }
    shown = word + (shown.empty() ? "" : " ") + shown;
  }
  return shown.empty() ? "none yet" : shown;
}

// The border takes rows 1 and `height`, the map fills the height-2 rows between them, and the
// scale line is at height+1. With height LINES-3 that is row LINES-2, above the note.
void drawMap(const std::vector<FrameRecord> &frames, int width, int height) {
  std::string edge(width, '-');
  edge.front() = edge.back() = '+';
  put(1, 0, edge);
  put(height, 0, edge);
  const FlightMap map = drawFlightMap(frames, width - 2, height - 2);
  for (int row = 0; row < height - 2; ++row) {
    put(row + 2, 0, "|" + map.rows[row] + "|");
  }
  put(height + 1, 0,
      format("1 column = %.4g units, 1 row = %.4g", map.unitsPerColumn, 2.0 * map.unitsPerColumn));
}

// From row 2, the panel writes sixteen lines including the blank spacers, or fifteen when there
// are no angles.
void drawPanel(const std::vector<FrameRecord> &frames, int column) {
  const FrameRecord &last = frames.back();
  int row = 2;
  const auto line = [&](const std::string &text) { put(row++, column, text); };
  std::string status = "status   ";
  if (last.status) {
    status.append(1, '"').append(escape::terminalText(*last.status)).append(1, '"');
  } else {
    status.append("none");
  }
  line(status);
  if (last.angles) {
    line(format("angle 1  %10.6f", double((*last.angles)[0])));
    line(format("angle 2  %10.6f", double((*last.angles)[1])));
  } else {
    line("angles   none");
  }
  line("swing    " + lastSwing(frames));
  ++row;
  line(format("camera   %.1f, %.1f, %.1f", last.camera.x, last.camera.y, last.camera.z));
  line(format("target   %.1f, %.1f, %.1f", last.target.x, last.target.y, last.target.z));
  line(format("distance %.3f", last.distance()));
  line(format("frame    %d", last.frame));
  line(format("clock    %u us", last.clock));
  ++row;
  const std::string keysLabel = "keys     ";
  // When the screen fits, COLS - column is 38, which leaves 29 characters for the keys after the
  // 9-character label.
  line(keysLabel + lastKeys(frames, std::max(0, COLS - column) - keysLabel.size()));
  line("         [key] = not taken");
  ++row;
  line("@ camera  -/|\\ heading  + target");
  line("o . trail");
}

} // namespace

// Needs at least 64 columns by 20 rows.
bool flyScreenFits() { return COLS >= kSmallestMapWidth + kPanelWidth && LINES >= kSmallestHeight; }

void drawFlyScreen(const std::string &label, const std::vector<FrameRecord> &frames,
                   const std::string &pluginName, const std::string &note) {
  erase();
  put(0, 0, "tarvex-host fly: \"" + escape::terminalText(label) + "\" from " + pluginName);
  if (!flyScreenFits()) {
    // The inner call answers the row after the request, so "q quits." goes below it.
    putWrapped(putWrapped(1, format("Make the terminal at least %dx%d; keys wait until it is.",
                                    kSmallestMapWidth + kPanelWidth, kSmallestHeight)),
               "q quits.");
    refresh();
    return;
  }
  // The map gets every column left of the panel, at least 24, and leaves the last row for the
  // note.
  drawMap(frames, COLS - kPanelWidth, LINES - 3);
  // The panel starts two columns past the map's right border.
  drawPanel(frames, COLS - kPanelWidth + 2);
  put(LINES - 1, 0,
      note.empty() ? "arrows, End: camera keys   Home PgUp PgDn Ins Del: other "
                     "codes   q: quit"
                   : note);
  refresh();
}

} // namespace tarvex::host::cli
