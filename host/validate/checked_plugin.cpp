/*
 * Drives the plug-in's callbacks one at a time and checks each against the NavigationModel.
 * handOver runs the start-up exports and yields the callbacks. Each call then runs begin, invokes
 * the callback inside a PluginCodeScope, and runs replay so the model matches the recorded host
 * calls and gives the expected answer, before answers, slots and visible writes are compared. The
 * model, slot numbering and last status text persist between calls, so one CheckedPlugin must see
 * every call in order.
 */
#include "host/validate/checked_plugin.h"

#include "host/loader/call_in_progress.h"
#include "host/validate/breach.h"
#include "host/validate/describe.h"
#include "host/validate/host_call_matcher.h"
#include "host/validate/plugin_heap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tarvex::validate {
namespace {

// Reading plug-in text stops after 128 characters, so a status text with no NUL cannot make the
// read run on; longer texts are compared only by their first 128.
constexpr std::size_t kStatusTextLimit = 128;
// Fill byte for the whole label region before each call, so any byte the plug-in changes there
// that the model does not shows up as a difference.
constexpr std::byte kLabelMargin{0xC3};
// What the host's variables hold before a call, so that a write shows.
InstanceSlot *const kSlotUnwritten = reinterpret_cast<InstanceSlot *>(uintptr_t{0x5107});
constexpr Vec3 kPositionUnwritten{-7.5, 6.25e9, -0.125};

// Reads a text the plug-in owns. Where it points into a dead stack frame, the sanitizer of this
// tool may have poisoned that memory; the check itself reports what it reads there.
__attribute__((no_sanitize("address"))) std::string pluginText(const char *address) {
  const volatile char *cursor = address;
  std::string text;
  while (text.size() < kStatusTextLimit && *cursor != '\0') {
    text += *cursor++;
  }
  return text;
}

} // namespace

PluginCallbacks handOver(const host::PluginExports &exports, ValidatorHost &host) {
  const std::string initCall = initPrivateText(kReferenceNumber);
  host::noteCallInProgress(initCall);
  const int32_t reference = exports.initPrivate(host.table().get(), kReferenceNumber);
  if (reference != kReferenceNumber) {
    throw Breach(initCall + " answered " + std::to_string(reference) + ", expected " +
                 std::to_string(kReferenceNumber));
  }
  PluginCallbacks callbacks{};
  PluginInfo info{};
  host.standIn().clearCalls();
  host::noteCallInProgress("DLLInit");
  const int32_t answer = exports.init(&callbacks, &info, kHostHandle);
  if (const auto &breaches = host.standIn().breaches(); !breaches.empty()) {
    throw Breach("DLLInit: " + breaches.front());
  }
  if (answer != 1) {
    throw Breach("DLLInit answered " + std::to_string(answer) + ", expected 1");
  }
  const auto &calls = host.standIn().calls();
  const bool registered =
      calls.size() == 1 && calls[0].entry == HostEntryRegisterCamera &&
      calls[0].args ==
          std::vector<double>{double(kHostHandle), double(CameraClassCode), double(CameraIdCode)};
  if (!registered) {
    std::string made;
    for (const host::HostCall &call : calls) {
      made += (made.empty() ? "" : ", ") + describeHostCall(call);
    }
    throw Breach("DLLInit called [" + made + "], expected exactly HostRegisterCamera(" +
                 std::to_string(kHostHandle) + ", 'came', 'move')");
  }
  // Indexes for which TarvexCallbackName gives no name need not be installed.
  for (int32_t index = 0; index < PluginCallbackCount; ++index) {
    const char *name = TarvexCallbackName(index);
    if (name != nullptr && callbacks.entries[index] == nullptr) {
      throw Breach(std::string("DLLInit installed no ") + name + " callback");
    }
  }
  host.standIn().clearCalls();
  return callbacks;
}

CheckedPlugin::CheckedPlugin(ValidatorHost &host, const PluginCallbacks &callbacks)
    : host_(host), callbacks_(callbacks) {}

// Messages read context, call, detail, e.g. "seed 5 step 17: CameraKey(...): answered 1, expected
// 0"; with no context the call comes first.
void CheckedPlugin::fail(const std::string &detail) const {
  throw Breach((context_.empty() ? "" : context_ + ": ") + call_ + ": " + detail);
}

// Slots are named by the order in which the plug-in first wrote them, so the second distinct slot
// created is "slot #2"; a slot it never wrote is shown by its address.
std::string CheckedPlugin::slotName(const InstanceSlot *slot) {
  if (slot == &emptySlot_) {
    return "an empty slot";
  }
  const auto found = std::find(slots_.begin(), slots_.end(), slot);
  if (found == slots_.end()) {
    return "slot " + pointerText(slot);
  }
  return "slot #" + std::to_string(found - slots_.begin() + 1);
}

void CheckedPlugin::begin(const std::string &call) {
  // call_ is set before the intactness check, so a status text that changed between calls is
  // reported against the call about to be made; clearing the recorded calls limits replay to this
  // call's host calls.
  call_ = call;
  expectShownTextIntact("before the call");
  host::noteCallInProgress(context_.empty() ? call : context_ + ": " + call);
  host_.standIn().clearCalls();
  ++callsChecked_;
}

template <typename ModelCall> auto CheckedPlugin::replay(ModelCall model) {
  host::StandInHost &standIn = host_.standIn();
  if (const auto written = standIn.freedBlocksWritten(); !written.empty()) {
    fail("wrote to the camera instance " + pointerText(written.front()) + " after it was freed");
  }
  if (!standIn.breaches().empty()) {
    fail(standIn.breaches().front());
  }
  HostCallMatcher matcher(standIn.calls());
  try {
    auto expected = model(matcher);
    matcher.expectNoMore();
    hostCallsChecked_ += matcher.matched();
    return expected;
  } catch (const Breach &breach) {
    fail(breach.what());
  }
}

void CheckedPlugin::expectSlots() {
  // Every slot the model tracks must hold exactly the instance it expects, or nullptr where it
  // expects none, and the host's empty slot must stay nullptr.
  for (const auto &[slot, block] : model_.slotContents()) {
    if (*slot != block) {
      fail(slotName(slot) + " holds " + pointerText(*slot) + ", expected " +
           (block == nullptr ? std::string("none") : "the instance " + pointerText(block)));
    }
  }
  if (emptySlot_ != nullptr) {
    fail("the empty slot now holds " + pointerText(emptySlot_));
  }
}

void CheckedPlugin::expectShownTextIntact(const char *moment) const {
  if (!shown_) {
    return;
  }
  const std::string now = pluginText(shown_->address);
  if (now != shown_->text) {
    fail(std::string(moment) + ", the status text the last update handed to HostShowText reads " +
         bytesText(now) + " instead of " + bytesText(shown_->text) +
         "; it must stay valid and unchanged until the next update");
  }
}

InstanceSlot *CheckedPlugin::create(uint32_t classCode, uint32_t idCode) {
  begin("CameraCreate(" + codeText(classCode) + ", " + codeText(idCode) + ")");
  InstanceSlot *written = kSlotUnwritten;
  {
    PluginCodeScope plugin;
    TARVEX_CALLBACK(callbacks_, Create)(classCode, idCode, &written);
  }
  const auto expected =
      replay([&](ModelHost &host) { return model_.create(host, classCode, idCode); });
  // An empty model answer means the plug-in must not write at all, so only the sentinel is
  // acceptable.
  if (!expected && written != kSlotUnwritten) {
    fail("wrote " + pointerText(written) + " to the host's variable; it must write nothing");
  }
  if (expected && written != *expected) {
    fail("wrote " + pointerText(written) + " to the host's variable, expected " +
         pointerText(*expected) + " from HostInstanceSlot");
  }
  if (!expected || written == nullptr) {
    expectSlots();
    return nullptr;
  }
  if (std::find(slots_.begin(), slots_.end(), written) == slots_.end()) {
    slots_.push_back(written);
  }
  expectSlots();
  expectShownTextIntact("after the call");
  return written;
}

void CheckedPlugin::destroy(InstanceSlot *slot) {
  begin("CameraDestroy(" + slotName(slot) + ")");
  {
    PluginCodeScope plugin;
    TARVEX_CALLBACK(callbacks_, Destroy)(slot);
  }
  replay([&](ModelHost &host) {
    model_.destroy(host, slot);
    return true;
  });
  expectSlots();
  expectShownTextIntact("after the call");
}

void CheckedPlugin::label(std::string contents, int32_t length) {
  // A negative length becomes an empty buffer; the contents are padded with '#' or cut to that
  // size.
  const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
  contents.resize(size, '#');
  std::fill(labelRegion_.begin(), labelRegion_.end(), kLabelMargin);
  // The buffer sits at the tail of the region, so its last byte is the region's last; expected is
  // a snapshot of the whole region, and the model edits its buffer part in place.
  char *buffer = reinterpret_cast<char *>(labelRegion_.tail(size));
  std::memcpy(buffer, contents.data(), size);
  std::vector<char> expected(reinterpret_cast<const char *>(labelRegion_.begin()),
                             reinterpret_cast<const char *>(labelRegion_.end()));
  const std::size_t bufferAt = expected.size() - size;

  begin("CameraName(buffer " + bytesText(contents) + ", length " + std::to_string(length) + ")");
  char *answer = nullptr;
  {
    PluginCodeScope plugin;
    answer = TARVEX_CALLBACK(callbacks_, Name)(nullptr, buffer, length);
  }
  replay([&](ModelHost &host) {
    model_.name(host, std::span<char>(expected.data() + bufferAt, size), length);
    return true;
  });
  if (answer != buffer) {
    fail("answered " + pointerText(answer) + ", expected the buffer " + pointerText(buffer));
  }
  const auto *region = reinterpret_cast<const char *>(labelRegion_.begin());
  const auto differs = std::mismatch(expected.begin(), expected.end(), region);
  if (differs.first != expected.end()) {
    // A first difference before the buffer gives a negative offset: with a 64-byte region and
    // length 5, bufferAt is 59, so a change at region byte 57 gives at = -2, reported as 2 bytes
    // written before the buffer.
    const auto at = static_cast<std::ptrdiff_t>(differs.first - expected.begin()) -
                    static_cast<std::ptrdiff_t>(bufferAt);
    if (at < 0) {
      fail("wrote " + std::to_string(-at) + " byte(s) before the start of the buffer");
    }
    fail("left the buffer as " + bytesText({buffer, size}) + ", expected " +
         bytesText({expected.data() + bufferAt, size}) + " (first difference at byte " +
         std::to_string(at) + ")");
  }
  expectSlots();
  expectShownTextIntact("after the call");
}

int32_t CheckedPlugin::key(uint32_t code) {
  begin("CameraKey(" + keyText(code) + ")");
  int32_t answer = 0;
  {
    PluginCodeScope plugin;
    answer = TARVEX_CALLBACK(callbacks_, Key)(code);
  }
  const int32_t expected = replay([&](ModelHost &host) { return model_.key(host, code); });
  if (answer != expected) {
    fail("answered " + std::to_string(answer) + ", expected " + std::to_string(expected));
  }
  expectSlots();
  expectShownTextIntact("after the call");
  return answer;
}

Vec3 CheckedPlugin::update(InstanceSlot *slot, const Vec3 &target,
                           std::array<double, 2> startAngles) {
  char angles[64];
  std::snprintf(angles, sizeof(angles), "(%g, %g)", startAngles[0], startAngles[1]);
  begin("CameraUpdate(" + slotName(slot) + ", target " + vecText(target) + ", start angles " +
        angles + ")");
  Vec3 out = kPositionUnwritten;
  // Heap allocations are counted only around the callback, before replay, so the model's own
  // allocations never count against the plug-in.
  const std::size_t heapBefore = pluginHeapAllocations();
  {
    PluginCodeScope plugin;
    TARVEX_CALLBACK(callbacks_, Update)(slot, &target, startAngles.data(), &out);
  }
  const std::size_t heapAllocations = pluginHeapAllocations() - heapBefore;
  const auto expected =
      replay([&](ModelHost &host) { return model_.update(host, slot, target, startAngles); });
  if (heapAllocations != 0) {
    fail("made " + std::to_string(heapAllocations) +
         " heap allocation(s); an update allocates nothing");
  }
  // When the model expects no position, the wanted value is the sentinel itself, so a write to any
  // axis fails.
  const Vec3 wanted = expected.value_or(kPositionUnwritten);
  const char *const names[] = {"x", "y", "z"};
  const double written[] = {out.x, out.y, out.z};
  const double correct[] = {wanted.x, wanted.y, wanted.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (!sameValue(correct[axis], written[axis])) {
      fail(expected ? std::string("wrote the camera position ") + names[axis] + " = " +
                          exactly(written[axis]) + ", expected " + exactly(correct[axis])
                    : std::string("wrote a camera position although the slot holds no instance"));
    }
  }
  // Only an update the model answered records a new status text, taken from the last HostShowText
  // call that replay has just matched; no after-call intactness check is made, since that text was
  // just taken.
  if (expected) {
    const auto shown = host_.standIn().callsTo(HostEntryShowText);
    shown_ = ShownText{static_cast<const char *>(shown.back().address), shown.back().text};
  }
  expectSlots();
  return out;
}

int32_t CheckedPlugin::query() {
  begin("CameraQuery()");
  int32_t answer = 0;
  {
    PluginCodeScope plugin;
    answer = TARVEX_CALLBACK(callbacks_, Query)();
  }
  // The model expects no host calls from a query.
  replay([](ModelHost &) { return 0; });
  if (answer != 0) {
    fail("answered " + std::to_string(answer) + ", expected 0");
  }
  expectSlots();
  expectShownTextIntact("after the call");
  return answer;
}

} // namespace tarvex::validate
