// Heap allocations made while plug-in code runs, counted through the address sanitizer's allocator
// hooks. Host services called by the plug-in are host code: their allocations do not count.
#pragma once

#include <cstddef>

namespace tarvex::validate {

// False when the tool was built without the address sanitizer; nothing is counted then.
bool pluginHeapVisible();
std::size_t pluginHeapAllocations();

// Held around each call into the plug-in.
class PluginCodeScope {
public:
  PluginCodeScope();
  ~PluginCodeScope();
  PluginCodeScope(const PluginCodeScope &) = delete;
  PluginCodeScope &operator=(const PluginCodeScope &) = delete;

private:
  bool outer_;
};

} // namespace tarvex::validate
