// The stand-in host as the validator runs it: its table handed over against a guard page with trap
// entries, and the measurements of HostPointToPolar open to forcing.
#pragma once

#include "host/stand_in/stand_in_host.h"
#include "host/validate/guarded_service_table.h"

#include <optional>

namespace tarvex::validate {

inline constexpr int32_t kReferenceNumber = 7;
inline constexpr uint32_t kHostHandle = 0x9ABC1234; // high bit set: passed on as unsigned

// Replaces parts of every HostPointToPolar answer until changed.
struct ForcedMeasurement {
  std::optional<double> angle1;
  std::optional<double> angle2;
  std::optional<double> distance;
};

class ValidatorHost {
public:
  ValidatorHost();

  host::StandInHost &standIn() { return standIn_; }
  GuardedServiceTable &table() { return table_; }

  ForcedMeasurement forced;

private:
  host::StandInHost standIn_;
  GuardedServiceTable table_;
};

} // namespace tarvex::validate
