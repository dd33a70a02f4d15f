/*
 * Draws a top-down text map of camera and target positions. A Grid takes its scale from the extent
 * of every position in the frames, centres that extent and maps each position to a cell.
 * drawFlightMap walks the camera positions, joins consecutive cells with trail marks and marks
 * each visited cell, then marks the last target, a heading line beside the last camera, and that
 * camera. Marks compete by rank, so a lower-ranked mark never covers a higher one.
 */
#include "host/flight/flight_map.h"

#include "host/flight/flight_extent.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace tarvex::host {
namespace {

// Passed to around as the least span, so a flight that barely moves still gets a usable scale.
constexpr double kSmallestSpan = 200.0;
constexpr double kCellAspect = 2.0;

struct Cell {
  int column;
  int row;
};

class Grid {
public:
  Grid(const std::vector<FrameRecord> &frames, int columns, int rows)
      : columns_(columns), rows_(rows),
        cells_(std::max(rows, 0), std::string(std::max(columns, 0), ' ')) {
    FlightExtent ground;
    for (const FrameRecord &frame : frames) {
      ground.include(frame);
    }
    const Range x = ground.x.around(0.05, kSmallestSpan);
    const Range y = ground.y.around(0.05, kSmallestSpan);
    xMiddle_ = (x.low + x.high) / 2;
    yMiddle_ = (y.low + y.high) / 2;
    // The coarser of the two scales is used, so both axes fit. Example: 400 units across 41
    // columns gives 400/40 = 10, and 400 units over 21 rows gives 400/(2*20) = 10.
    unitsPerColumn_ = std::max((x.high - x.low) / std::max(columns - 1, 1),
                               (y.high - y.low) / (kCellAspect * std::max(rows - 1, 1)));
  }

  // None for a position that is not a number.
  std::optional<Cell> cellOf(const Vec3 &point) const {
    // The middle of the range maps to the middle cell. The row term is subtracted because row 0 is
    // the top and +y points up.
    const double column = (point.x - xMiddle_) / unitsPerColumn_ + (columns_ - 1) / 2.0;
    const double row = (rows_ - 1) / 2.0 - (point.y - yMiddle_) / (kCellAspect * unitsPerColumn_);
    if (!std::isfinite(column) || !std::isfinite(row)) {
      return std::nullopt;
    }
    // Far outside the grid is as good as just outside it.
    constexpr double kFar = 1e6;
    // Clamped before lround so that huge values cannot overflow int.
    return Cell{static_cast<int>(std::lround(std::clamp(column, -kFar, kFar))),
                static_cast<int>(std::lround(std::clamp(row, -kFar, kFar)))};
  }

  // Marks the cell unless a mark of higher rank is already there.
  void mark(Cell cell, char symbol) {
    // Cells off the grid are dropped without a mark.
    if (cell.column < 0 || cell.column >= columns_ || cell.row < 0 || cell.row >= rows_) {
      return;
    }
    char &here = cells_[cell.row][cell.column];
    // Equal rank overwrites, so a later heading line replaces an earlier one.
    if (rank(symbol) >= rank(here)) {
      here = symbol;
    }
  }

  void segment(Cell from, Cell to) {
    // steps is the larger axis distance. Only the cells strictly between the two ends are drawn,
    // so adjacent cells get no trail.
    const int steps = std::max(std::abs(to.column - from.column), std::abs(to.row - from.row));
    for (int step = 1; step < steps; ++step) {
      const double part = double(step) / steps;
      mark({static_cast<int>(std::lround(from.column + (to.column - from.column) * part)),
            static_cast<int>(std::lround(from.row + (to.row - from.row) * part))},
           kMapTrail);
    }
  }

  double unitsPerColumn() const { return unitsPerColumn_; }
  // Rvalue-qualified: this moves the cells out, so it must be the grid's last use.
  std::vector<std::string> rows() && { return std::move(cells_); }

private:
  static int rank(char symbol) {
    switch (symbol) {
    case kMapCamera:
      return 5;
    case kMapTarget:
      return 4;
    case kMapVisited:
      return 2;
    case kMapTrail:
      return 1;
    case ' ':
      return 0;
    default: // the heading
      return 3;
    }
  }

  int columns_;
  int rows_;
  std::vector<std::string> cells_;
  double xMiddle_ = 0.0;
  double yMiddle_ = 0.0;
  double unitsPerColumn_ = 1.0;
};

// The neighbouring cell in the direction of the first view angle, and the line drawn there.
std::pair<Cell, char> headingMark(Cell camera, float angle) {
  constexpr char kLines[] = {'-', '/', '|', '\\'};
  // Rounds to the nearest eighth of a turn and wraps negatives. Example: -pi/2 gives octant -2,
  // index 6, one row down (rows count from the top), and '|'.
  const long octant = std::lround(angle / (std::numbers::pi / 4.0));
  const int index = static_cast<int>(((octant % 8) + 8) % 8);
  constexpr int kColumnStep[] = {1, 1, 0, -1, -1, -1, 0, 1};
  constexpr int kRowStep[] = {0, -1, -1, -1, 0, 1, 1, 1};
  return {{camera.column + kColumnStep[index], camera.row + kRowStep[index]}, kLines[index % 4]};
}

} // namespace

FlightMap drawFlightMap(const std::vector<FrameRecord> &frames, int columns, int rows) {
  Grid grid(frames, columns, rows);
  std::optional<Cell> previous;
  for (const FrameRecord &frame : frames) {
    const std::optional<Cell> here = grid.cellOf(frame.camera);
    // A position that is not a number has no cell, which breaks the trail there.
    if (previous && here) {
      grid.segment(*previous, *here);
    }
    if (here) {
      grid.mark(*here, kMapVisited);
    }
    previous = here;
  }
  // The heading is marked before the camera; the camera ranks highest and keeps its cell either
  // way.
  if (!frames.empty()) {
    const FrameRecord &last = frames.back();
    if (const auto target = grid.cellOf(last.target)) {
      grid.mark(*target, kMapTarget);
    }
    if (const auto camera = grid.cellOf(last.camera)) {
      if (last.angles) {
        const auto [cell, symbol] = headingMark(*camera, (*last.angles)[0]);
        grid.mark(cell, symbol);
      }
      grid.mark(*camera, kMapCamera);
    }
  }
  // The scale is read before the grid is moved from.
  const double unitsPerColumn = grid.unitsPerColumn();
  return {std::move(grid).rows(), unitsPerColumn};
}

} // namespace tarvex::host
