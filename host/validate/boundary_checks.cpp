// Checks of the host boundary: the five exports, the records DLLInit fills, the registration and
// the service table.
#include "host/validate/check_bodies.h"

#include "host/loader/call_in_progress.h"
#include "host/validate/check_fixture.h"
#include "host/validate/describe.h"
#include "host/validate/host_call_matcher.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace tarvex::validate {
namespace {

// The number for the first DLLInitPrivate. checkExports expects DLLGetReferenceNumber to echo it
// until a second initialisation replaces it.
constexpr int32_t kReplacedReference = -40000;

void expectAnswer(int32_t answer, int32_t expected, const std::string &call) {
  require(answer == expected,
          call + " answered " + std::to_string(answer) + ", expected " + std::to_string(expected));
}

void expectNoHostCalls(ValidatorHost &host, const std::string &calls) {
  const auto &made = host.standIn().calls();
  // The message is built before require runs, so front() is guarded against an empty log.
  require(made.empty(), calls + " called the host: " +
                            (made.empty() ? std::string() : describeHostCall(made.front())));
}

// Never zero and different from its neighbours, so a copy, a clear or a shift shows.
void fillWithPattern(std::byte *bytes, std::size_t count) {
  // Bit 0x80 keeps every byte nonzero. The step of 37 modulo 128 makes neighbours differ: byte 0
  // is 0x8B and byte 1 is 0xB0.
  for (std::size_t at = 0; at < count; ++at) {
    bytes[at] = static_cast<std::byte>(0x80 | ((at * 37 + 11) & 0x7F));
  }
}

struct DescriptionText {
  std::size_t offset;
  const char *field;
  const char *text; // nullptr: the contact, checked for its form
};

constexpr DescriptionText kDescriptionTexts[] = {{0, "name", "Quillon DLL"},
                                                 {128, "remark", "N/A"},
                                                 {256, "author", "Brimmox"},
                                                 {384, "version", "1.00"},
                                                 {512, "contact", nullptr}};
constexpr std::size_t kNumberOffset = 640;
constexpr int32_t kDescriptionNumber = 100;

bool looksLikeMailAddress(std::string_view text) {
  const auto at = text.find('@');
  // Exactly one '@', and not as the first character.
  if (at == 0 || at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  const auto dot = text.rfind('.');
  const bool printable = std::all_of(text.begin(), text.end(), [](char letter) {
    return std::isgraph(static_cast<unsigned char>(letter)) != 0;
  });
  return printable && dot != std::string_view::npos && dot > at + 1 && dot + 1 < text.size();
}

// The record as a correct DLLInit leaves it: the host's bytes, the texts with their NULs over them.
std::vector<std::byte> expectedDescription(const std::vector<std::byte> &before,
                                           const std::byte *after) {
  // Starts from the host's pattern, so each field's bytes after its text and NUL must stay as the
  // host filled them.
  std::vector<std::byte> expected = before;
  for (const DescriptionText &field : kDescriptionTexts) {
    const char *written = reinterpret_cast<const char *>(after + field.offset);
    std::string text = field.text == nullptr ? "" : field.text;
    if (field.text == nullptr) {
      // The contact is read from what the plug-in wrote, bounded by its field, so only its form is
      // checked and it then becomes its own expected text.
      const std::size_t length = strnlen(written, PluginInfoTextSize);
      require(length < PluginInfoTextSize, "DLLInit left the contact without a NUL in its field");
      text.assign(written, length);
      require(looksLikeMailAddress(text), "DLLInit wrote the contact " + bytesText(text) +
                                              ", which is not in the form of an e-mail address");
    }
    std::memcpy(expected.data() + field.offset, text.c_str(), text.size() + 1);
  }
  std::memcpy(expected.data() + kNumberOffset, &kDescriptionNumber, sizeof(kDescriptionNumber));
  return expected;
}

void expectDescription(const std::vector<std::byte> &expected, const std::byte *after,
                       const std::string &call) {
  // Compares the full expected length against `after`, which must span a whole PluginInfo.
  const auto differs = std::mismatch(expected.begin(), expected.end(), after);
  if (differs.first == expected.end()) {
    return;
  }
  const std::size_t at = static_cast<std::size_t>(differs.first - expected.begin());
  if (at >= kNumberOffset) {
    int32_t number = 0;
    std::memcpy(&number, after + kNumberOffset, sizeof(number));
    throw Breach(call + " set number to " + std::to_string(number) + ", expected 100");
  }
  const DescriptionText &field = kDescriptionTexts[at / PluginInfoTextSize];
  const auto *fieldStart = reinterpret_cast<const char *>(expected.data() + field.offset);
  // textEnd is the offset of the expected NUL. For a name of 11 characters at offset 0, textEnd is
  // 11.
  const std::size_t textEnd = field.offset + strnlen(fieldStart, PluginInfoTextSize);
  // A difference up to and including the NUL is a wrong text. Beyond it, the host's trailing bytes
  // were changed; with textEnd 11, byte 20 reports 9 bytes behind the NUL.
  if (at <= textEnd) {
    const auto *written = reinterpret_cast<const char *>(after + field.offset);
    throw Breach(call + " wrote " + field.field + " as " +
                 bytesText({written, strnlen(written, PluginInfoTextSize)}) + ", expected " +
                 bytesText(fieldStart) + " with its NUL");
  }
  char bytes[64];
  std::snprintf(bytes, sizeof(bytes), "from 0x%02X to 0x%02X",
                static_cast<unsigned>(*differs.first), static_cast<unsigned>(*differs.second));
  throw Breach(call + " changed byte " + std::to_string(at) + " of the description record (" +
               field.field + ", " + std::to_string(at - textEnd) + " byte(s) behind its NUL) " +
               bytes + "; the bytes behind each text stay as the host left them");
}

void expectCallbackRecord(const PluginCallbacks &before, const PluginCallbacks &after,
                          const std::string &call) {
  const auto *hostBytes = reinterpret_cast<const std::byte *>(&before);
  const auto *bytes = reinterpret_cast<const std::byte *>(&after);
  for (std::size_t at = 0; at < sizeof(PluginCallbacks); ++at) {
    // Maps a byte to its entry by entry size: with 8-byte entries, byte 17 is in entry 2.
    const auto entry = static_cast<int32_t>(at / sizeof(TarvexEntry));
    // Entries with no callback name must keep the host's pattern byte for byte.
    if (TarvexCallbackName(entry) == nullptr && bytes[at] != hostBytes[at]) {
      throw Breach(call + " changed byte " + std::to_string(at) +
                   " of the callback record (entry " + std::to_string(entry) +
                   ", none of the six callbacks)");
    }
  }
  for (int32_t entry = 0; entry < PluginCallbackCount; ++entry) {
    const char *name = TarvexCallbackName(entry);
    if (name == nullptr) {
      continue;
    }
    const TarvexEntry installed = after.entries[entry];
    // An entry still holding the pattern counts as not installed, as does a null one.
    require(installed != nullptr && installed != before.entries[entry],
            call + " did not install the " + name + " callback");
    // Starting at entry + 1 checks each pair of named callbacks once.
    for (int32_t other = entry + 1; other < PluginCallbackCount; ++other) {
      const char *otherName = TarvexCallbackName(other);
      if (otherName != nullptr && after.entries[other] == installed) {
        throw Breach(call + " installed the same function as " + name + " and " + otherName);
      }
    }
  }
}

} // namespace

// A fixed run through the callbacks, shared by the table checks so each sees the same calls in the
// same order. It includes calls made with a destroyed slot.
void flyTour(CheckedPlugin &plugin, host::StandInHost &standIn) {
  InstanceSlot *first = plugin.create();
  plugin.label("", 32);
  plugin.update(first, kTarget, kStartAngles);
  for (const uint32_t code : std::initializer_list<uint32_t>{KeyUp, KeyLeft, KeyRight, KeyEnd,
                                                             KeyDown, KeyUp, KeyUp, 13}) {
    // Each key press follows a clock advance of 300000, so time-based behaviour sees time pass
    // between presses.
    standIn.clock += 300000;
    plugin.key(code);
    plugin.update(first, kTarget, kStartAngles);
  }
  plugin.label("Move View", 16);
  plugin.query();
  // One key press while the active camera answers the class code instead of the id code; restored
  // at once for the calls that follow.
  standIn.activeCamera = CameraClassCode;
  plugin.key(KeyUp);
  standIn.activeCamera = CameraIdCode;
  InstanceSlot *second = plugin.create();
  plugin.update(second, kTarget, kStartAngles);
  plugin.destroy(first);
  plugin.update(first, kTarget, kStartAngles);
  plugin.key(KeyDown);
  plugin.destroy(second);
}

std::string checkExports(const CheckOptions &options) {
  FreshPlugin fresh(options.plugin);
  const host::PluginExports &dll = fresh.exports();
  const HostServices *table = fresh.host.table().get();
  host::noteCallInProgress("the exports before DLLInitPrivate");
  expectAnswer(dll.getSdkVersion(), TarvexSdkVersion, "DLLGetSDKVersion() before DLLInitPrivate");
  // Before DLLInitPrivate the reference number must be 0.
  expectAnswer(dll.getReferenceNumber(), 0, "DLLGetReferenceNumber() before DLLInitPrivate");
  host::noteCallInProgress("DLLInitPrivate");
  const std::string replacingCall = initPrivateText(kReplacedReference);
  // DLLInitPrivate must answer the number it was given.
  expectAnswer(dll.initPrivate(table, kReplacedReference), kReplacedReference, replacingCall);
  expectAnswer(dll.getReferenceNumber(), kReplacedReference,
               "DLLGetReferenceNumber() after " + replacingCall);
  expectAnswer(dll.getSdkVersion(), TarvexSdkVersion, "DLLGetSDKVersion() after DLLInitPrivate");
  // The log holds every call since the FreshPlugin's host was made, so this covers all the calls
  // above.
  expectNoHostCalls(fresh.host, "DLLGetSDKVersion, DLLGetReferenceNumber or DLLInitPrivate");

  // A second DLLInitPrivate replaces the reference number that HostInstanceSlot is given.
  CheckedPlugin plugin(fresh.host, handOver(dll, fresh.host));
  expectAnswer(dll.getReferenceNumber(), kReferenceNumber,
               "DLLGetReferenceNumber() after a second " + initPrivateText(kReferenceNumber));
  expectAnswer(dll.getSdkVersion(), TarvexSdkVersion, "DLLGetSDKVersion() after DLLInit");
  // One create and destroy pair after the second initialisation.
  plugin.destroy(plugin.create());

  host::noteCallInProgress("DLLKill");
  // Cleared so that only DLLKill's own calls are judged.
  fresh.host.standIn().clearCalls();
  dll.kill();
  expectNoHostCalls(fresh.host, "DLLKill()");
  return {};
}

std::string checkDescription(const CheckOptions &options) {
  FreshPlugin fresh(options.plugin);
  GuardedRegion region(sizeof(PluginInfo), "the host's description record");
  std::byte *record = region.tail(sizeof(PluginInfo));
  fillWithPattern(record, sizeof(PluginInfo));
  // The host's bytes before DLLInit, the base of the expected record.
  const std::vector<std::byte> before(record, record + sizeof(PluginInfo));
  fresh.handOverTable();

  PluginCallbacks callbacks{};
  host::noteCallInProgress("DLLInit");
  fresh.exports().init(&callbacks, reinterpret_cast<PluginInfo *>(record), kHostHandle);
  const std::vector<std::byte> expected = expectedDescription(before, record);
  expectDescription(expected, record, "DLLInit");

  host::noteCallInProgress("a second DLLInit");
  fresh.exports().init(&callbacks, reinterpret_cast<PluginInfo *>(record), kHostHandle);
  // The second DLLInit is held to the same expected record as the first, contact included.
  expectDescription(expected, record, "a second DLLInit");
  return {};
}

std::string checkCallbacks(const CheckOptions &options) {
  FreshPlugin fresh(options.plugin);
  GuardedRegion region(sizeof(PluginCallbacks), "the host's callback record");
  auto *record = reinterpret_cast<PluginCallbacks *>(region.tail(sizeof(PluginCallbacks)));
  fillWithPattern(reinterpret_cast<std::byte *>(record), sizeof(PluginCallbacks));
  // The host's pattern, kept for the byte-for-byte comparison.
  const PluginCallbacks before = *record;
  fresh.handOverTable();

  PluginInfo info{};
  host::noteCallInProgress("DLLInit");
  fresh.exports().init(record, &info, kHostHandle);
  expectCallbackRecord(before, *record, "DLLInit");
  const PluginCallbacks installed = *record;

  host::noteCallInProgress("a second DLLInit");
  *record = before;
  fresh.exports().init(record, &info, kHostHandle);
  expectCallbackRecord(before, *record, "a second DLLInit");
  // Both calls must install the very same function addresses.
  require(std::memcmp(record, &installed, sizeof(installed)) == 0,
          "a second DLLInit installed other callbacks than the first");
  return {};
}

std::string checkRegistration(const CheckOptions &options) {
  FreshPlugin fresh(options.plugin);
  host::StandInHost &standIn = fresh.host.standIn();
  fresh.handOverTable();
  // Whatever HostRegisterCamera answers, including 0, a negative value and INT32_MAX, DLLInit must
  // answer 1 and make exactly one host call, HostRegisterCamera with the handle, class code and id
  // code.
  for (const int32_t answer : {1, 0, -1, 2147483647}) {
    const std::string call = "DLLInit while HostRegisterCamera answers " + std::to_string(answer);
    host::noteCallInProgress(call);
    standIn.registerAnswer = answer;
    // Cleared so the log holds only this DLLInit's calls.
    standIn.clearCalls();
    PluginCallbacks callbacks{};
    PluginInfo info{};
    expectAnswer(fresh.exports().init(&callbacks, &info, kHostHandle), 1, call);
    const auto &calls = standIn.calls();
    const std::vector<double> registration{double(kHostHandle), double(CameraClassCode),
                                           double(CameraIdCode)};
    require(calls.size() == 1 && calls[0].entry == HostEntryRegisterCamera &&
                calls[0].args == registration,
            call + ": expected exactly HostRegisterCamera(" + std::to_string(kHostHandle) +
                ", 'came', 'move'), got " +
                (calls.empty() ? std::string("no host call") : describeHostCall(calls[0])) +
                (calls.size() > 1 ? " and more" : ""));
  }
  return {};
}

std::string checkTableCopy(const CheckOptions &options) {
  FreshPlugin fresh(options.plugin);
  GuardedServiceTable earlier;
  earlier.turnIntoTraps(TrapKind::SupersededTable);
  host::noteCallInProgress("DLLInitPrivate(an earlier table, 3)");
  expectAnswer(fresh.exports().initPrivate(earlier.get(), 3), 3,
               "DLLInitPrivate(an earlier table, 3)");
  CheckedPlugin plugin(fresh.host, handOver(fresh.exports(), fresh.host));
  // From here every service reached through the table given to handOver goes to a trap, for the
  // whole tour.
  fresh.host.table().turnIntoTraps(TrapKind::StaleTable);
  flyTour(plugin, fresh.host.standIn());
  return {};
}

std::string checkTableBounds(const CheckOptions &options) {
  FreshPlugin fresh(options.plugin);
  // The first hand-over's result is dropped, so the plug-in is initialised twice before the tour.
  handOver(fresh.exports(), fresh.host);
  CheckedPlugin plugin(fresh.host, handOver(fresh.exports(), fresh.host));
  flyTour(plugin, fresh.host.standIn());
  return {};
}

std::string checkUnusedEntries(const CheckOptions &options) {
  Flight flight(options.plugin);
  CheckedPlugin &plugin = flight.plugin;
  host::StandInHost &standIn = flight.standIn();
  flyTour(plugin, standIn);
  InstanceSlot *slot = plugin.create();
  flight.frame(slot);
  // Every key code from 0 to 255, with a frame on each multiple of 16, which makes 16 frames.
  for (uint32_t code = 0; code < 256; ++code) {
    plugin.key(code);
    if (code % 16 == 0) {
      flight.frame(slot);
    }
  }
  // Codes above the byte range, up to the largest 32-bit value.
  for (const uint32_t code : {0x148u, 0x80000048u, 0xFFFFFFFFu}) {
    plugin.key(code);
  }
  // Each label is asked with lengths -1 through 20, including zero and a negative one.
  for (int32_t length = -1; length <= 20; ++length) {
    plugin.label("Move View", length);
    plugin.label("Top View", length);
  }
  standIn.slotsAvailable = false;
  // With no slots the host answers null; the created result is not used.
  plugin.create();
  standIn.slotsAvailable = true;
  standIn.memoryAvailable = false;
  // The slot made while memory is refused is destroyed at once.
  plugin.destroy(plugin.create());
  standIn.memoryAvailable = true;
  plugin.destroy(slot);
  return {};
}

} // namespace tarvex::validate
