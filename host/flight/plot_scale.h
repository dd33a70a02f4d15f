// Linear scales for plots: data values to picture coordinates, with round tick values.
#pragma once

#include <vector>

namespace tarvex::host {

struct Range {
  double low;
  double high;
};

class LinearScale {
public:
  // Maps data [from.low, from.high] onto picture [to.low, to.high]; to may run backwards.
  // Ticks are never closer than smallestStep.
  LinearScale(Range from, Range to, double smallestStep = 0.0)
      : from_(from), to_(to), smallestStep_(smallestStep) {}

  double operator()(double value) const {
    return to_.low + (value - from_.low) * (to_.high - to_.low) / (from_.high - from_.low);
  }
  const Range &domain() const { return from_; }

  // Multiples of the finest step of 1, 2 or 5 times a power of ten that puts at most `most`
  // of them inside the domain.
  std::vector<double> ticks(int most) const;
  // Decimal places that tell the ticks apart.
  int tickDecimals(int most) const;

private:
  struct Step {
    double factor; // 1, 2 or 5
    int exponent;  // of the power of ten
    double tick(double index) const;
  };
  Step tickStep(int most) const;

  Range from_;
  Range to_;
  double smallestStep_;
};

// The lowest and highest of the finite values it was shown.
class Extent {
public:
  void include(double value);
  // The range that holds them, widened by `margin` of its span on both sides and to at least
  // `minimumSpan` around its middle; around 0 when there were none.
  Range around(double margin, double minimumSpan) const;

private:
  bool empty_ = true;
  Range range_{0.0, 0.0};
};

} // namespace tarvex::host
