// Runs named operations of this program in isolated children, one child per operation, and
// answers how each ended as a typed Outcome. The plug-in reaches each child as a read-only copy;
// the child's reports travel on a result channel of their own; its output and error are kept
// up to 64 KiB each, the rest counted.
#pragma once

#include "host/isolation/outcome.h"
#include "host/isolation/result_channel.h"
#include "host/isolation/sandbox.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tarvex::isolation {

inline constexpr std::size_t kKeptOutputBytes = 64 * 1024;

struct IsolatedOperation {
  // This program's arguments in the child; the plug-in is at pluginInChild() there.
  std::vector<std::string> arguments;
  std::chrono::milliseconds timeout{0}; // zero: no limit
  // Each Record report as it arrives.
  std::function<void(const Report &)> onRecord;
  // The child's standard input instead of /dev/null (POSIX), e.g. a pipe of requests.
  int input = -1;
};

class Isolation {
public:
  // Reads the plug-in now; throws PluginUnreadable when it cannot, SandboxRefused as
  // chooseSandbox does.
  Isolation(const std::filesystem::path &plugin, bool unsandboxed);
  ~Isolation();
  Isolation(const Isolation &) = delete;
  Isolation &operator=(const Isolation &) = delete;

  Outcome run(const IsolatedOperation &operation);

  const Sandbox &sandbox() const { return sandbox_; }
  // The plug-in's path as the child sees it.
  std::string pluginInChild() const;

private:
  std::filesystem::path plugin_;
  Sandbox sandbox_;
  int pluginCopy_ = -1;
};

class PluginUnreadable : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace tarvex::isolation
