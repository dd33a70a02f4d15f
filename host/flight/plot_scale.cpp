#include "host/flight/plot_scale.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tarvex::host {

// Dividing by a power of ten keeps ticks such as 0.6 exact; multiplying by 0.1 would not.
double LinearScale::Step::tick(double index) const {
  const double value = exponent < 0 ? index * factor / std::pow(10.0, -exponent)
                                    : index * factor * std::pow(10.0, exponent);
  return value == 0.0 ? 0.0 : value;
}

LinearScale::Step LinearScale::tickStep(int most) const {
  const double low = std::min(from_.low, from_.high);
  const double high = std::max(from_.low, from_.high);
  const double span = high - low;
  if (!std::isfinite(span)) {
    return {1.0, 0};
  }
  int exponent =
      span > 0.0 ? static_cast<int>(std::floor(std::log10(span / std::max(most, 1)))) : 0;
  for (;; ++exponent) {
    for (const double factor : {1.0, 2.0, 5.0}) {
      const Step step{factor, exponent};
      const double size = step.tick(1.0);
      if (size >= smallestStep_ && std::floor(high / size) - std::ceil(low / size) + 1.0 <= most) {
        return step;
      }
    }
  }
}

std::vector<double> LinearScale::ticks(int most) const {
  const Step step = tickStep(most);
  const double size = step.tick(1.0);
  const double low = std::min(from_.low, from_.high);
  const double high = std::max(from_.low, from_.high);
  std::vector<double> values;
  if (!std::isfinite(high - low)) {
    return values;
  }
  for (double index = std::ceil(low / size); index <= std::floor(high / size); ++index) {
    values.push_back(step.tick(index));
  }
  return values;
}

int LinearScale::tickDecimals(int most) const { return std::max(0, -tickStep(most).exponent); }

Range rangeAround(const std::vector<double> &values, double margin, double minimumSpan) {
  std::vector<double> finite;
  std::copy_if(values.begin(), values.end(), std::back_inserter(finite),
               [](double value) { return std::isfinite(value); });
  Range range{0.0, 0.0};
  if (!finite.empty()) {
    const auto [low, high] = std::minmax_element(finite.begin(), finite.end());
    range = {*low, *high};
  }
  const double pad = (range.high - range.low) * margin;
  range = {range.low - pad, range.high + pad};
  if (range.high - range.low < minimumSpan) {
    const double middle = (range.low + range.high) / 2.0;
    range = {middle - minimumSpan / 2.0, middle + minimumSpan / 2.0};
  }
  return range;
}

} // namespace tarvex::host
