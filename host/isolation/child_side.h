// The side of an isolated child: the descriptors its parent hands it and the reports it sends.
// The child is this program run again; nothing else of the parent's reaches it.
#pragma once

#include "host/isolation/result_channel.h"

#include <cstdint>
#include <string_view>

namespace tarvex::isolation {

#ifndef _WIN32
inline constexpr int kChannelDescriptor = 3;  // reports, written by the child
inline constexpr int kCallPageDescriptor = 4; // the call in progress, a page both sides map
inline constexpr int kPluginDescriptor = 5;   // a read-only copy of the plug-in
inline constexpr char kPluginInChild[] = "/proc/self/fd/5";
#endif

// Keeps the call in progress where the parent reads it; throws when this process was not
// started as an isolated child.
void becomeIsolatedChild();

// Sends one report to the parent, after the records still held. Safe in a signal or exception
// handler.
void reportToParent(ReportKind kind, std::string_view text, std::string_view call = {},
                    const uint64_t *seed = nullptr);

// Queues one Record report; records go out in batches, when the batch is full, at flushRecords
// and before any other report.
void recordToParent(std::string_view record);
void flushRecords();

} // namespace tarvex::isolation
