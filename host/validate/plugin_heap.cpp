/*
 * Counts heap allocations made while plug-in code runs but no host service is running, through
 * AddressSanitizer's malloc hooks, installed at static initialisation. Without the sanitizer
 * nothing is installed, pluginHeapVisible answers false and the count stays zero. PluginCodeScope
 * sets the flag and restores the outer value, so scopes nest.
 */
#include "host/validate/plugin_heap.h"

#include "host/stand_in/stand_in_host.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARVEX_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVEX_HEAP_HOOKS 1
#endif
#endif

#ifdef TARVEX_HEAP_HOOKS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void *));
#endif

namespace tarvex::validate {
namespace {

bool insidePlugin = false;
std::size_t allocations = 0;

#ifdef TARVEX_HEAP_HOOKS
void countAllocation(const volatile void *, std::size_t) {
  if (insidePlugin && !host::serviceRunning()) {
    ++allocations;
  }
}

// Frees are not counted.
void ignoreFree(const volatile void *) {}

// Non-zero when the sanitizer accepted the hooks.
const bool hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree) != 0;
#else
const bool hooksInstalled = false;
#endif

} // namespace

bool pluginHeapVisible() { return hooksInstalled; }

std::size_t pluginHeapAllocations() { return allocations; }

PluginCodeScope::PluginCodeScope() : outer_(insidePlugin) { insidePlugin = true; }
PluginCodeScope::~PluginCodeScope() { insidePlugin = outer_; }

} // namespace tarvex::validate
