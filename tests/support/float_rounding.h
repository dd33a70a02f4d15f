// The double a float argument arrives as, for expectations on what the plug-in hands the host.
#pragma once

namespace tarvex::test {

// Through memory: GCC 12's SLP vectoriser at -O2 drops a double(float(x)) round trip otherwise.
inline double roundedToFloat(double value) {
  const volatile float narrowed = static_cast<float>(value);
  return narrowed;
}

} // namespace tarvex::test
