/*
 * Chooses round tick values for a linear scale, and tracks the range of finite values that a scale
 * is built on. tickStep searches upward from the power of ten nearest span/most for the first step
 * of 1, 2 or 5 times that power that fits. ticks lists that step's multiples inside the domain,
 * and tickDecimals reads the decimal places off the same step's exponent.
 */
#include "host/flight/plot_scale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvex::host {

// Dividing by a power of ten keeps ticks such as 0.6 exact; multiplying by 0.1 would not.
double LinearScale::Step::tick(double index) const {
  const double value = exponent < 0 ? index * factor / std::pow(10.0, -exponent)
                                    : index * factor * std::pow(10.0, exponent);
  // Turns -0.0 into 0.0 so no tick prints as "-0".
  return value == 0.0 ? 0.0 : value;
}

LinearScale::Step LinearScale::tickStep(int most) const {
  // No step leaves fewer than one tick in a domain that holds 0, so fewer are not searched for.
  most = std::max(most, 1);
  const double low = std::min(from_.low, from_.high);
  const double high = std::max(from_.low, from_.high);
  const double span = high - low;
  // An infinite or NaN span gets step 1, and ticks then returns no values.
  if (!std::isfinite(span)) {
    return {1.0, 0};
  }
  // For [0, 10] and most 7: log10(10/7) floors to 0. Step 1 leaves 11 ticks and step 2 leaves 6,
  // so step 2 is chosen.
  int exponent = span > 0.0 ? static_cast<int>(std::floor(std::log10(span / most))) : 0;
  for (; exponent <= std::numeric_limits<double>::max_exponent10; ++exponent) {
    for (const double factor : {1.0, 2.0, 5.0}) {
      const Step step{factor, exponent};
      const double size = step.tick(1.0);
      if (size >= smallestStep_ && std::floor(high / size) - std::ceil(low / size) + 1.0 <= most) {
        return step;
      }
    }
  }
  return {1.0, std::numeric_limits<double>::max_exponent10};
}

std::vector<double> LinearScale::ticks(int most) const {
  const Step step = tickStep(most);
  const double size = step.tick(1.0);
  const double low = std::min(from_.low, from_.high);
  const double high = std::max(from_.low, from_.high);
  std::vector<double> values;
  if (most < 1 || !std::isfinite(high - low)) {
    return values;
  }
  for (double index = std::ceil(low / size); index <= std::floor(high / size); ++index) {
    values.push_back(step.tick(index));
  }
  return values;
}

// Exponent -1 (steps 0.1, 0.2, 0.5) gives 1 decimal; steps of 1 or more give 0.
int LinearScale::tickDecimals(int most) const { return std::max(0, -tickStep(most).exponent); }

void Extent::include(double value) {
  if (!std::isfinite(value)) {
    return;
  }
  // The first finite value sets both ends.
  range_ = empty_ ? Range{value, value}
                  : Range{std::min(range_.low, value), std::max(range_.high, value)};
  empty_ = false;
}

Range Extent::around(double margin, double minimumSpan) const {
  const double pad = (range_.high - range_.low) * margin;
  Range range{range_.low - pad, range_.high + pad};
  // Example: all values 2 with margin 0.06 give pad 0 and span 0, under a minimum of 1, so the
  // result is [1.5, 2.5]. With no values, the stored {0, 0} gives [-0.5, 0.5].
  if (range.high - range.low < minimumSpan) {
    const double middle = (range.low + range.high) / 2.0;
    range = {middle - minimumSpan / 2.0, middle + minimumSpan / 2.0};
  }
  return range;
}

} // namespace tarvex::host
