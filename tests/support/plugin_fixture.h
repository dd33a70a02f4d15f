// Fixtures that load a private copy of the plug-in, so every test starts from the plug-in's
// initial module state, against a fresh stand-in host.
#pragma once

#include "host/loader/plugin_location.h"
#include "host/loader/plugin_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace tarvex::test {

// The plug-in loaded but not initialised: nothing has been handed over yet.
class FreshPluginTest : public ::testing::Test {
protected:
  host::StandInHost host;
  std::unique_ptr<host::PluginLibrary> library =
      host::PluginLibrary::openFreshCopy(host::defaultPluginPath());
  const host::PluginExports &exports = library->exports();
};

// The plug-in initialised against the stand-in host, host call log cleared.
class PluginTest : public ::testing::Test {
protected:
  PluginTest() { host.clearCalls(); }

  host::StandInHost host;
  host::PluginSession session{host::defaultPluginPath(), host};

  static CameraInstance &instanceIn(InstanceSlot *slot) {
    return *static_cast<CameraInstance *>(*slot);
  }
};

} // namespace tarvex::test
