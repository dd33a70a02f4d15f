// Counts every heap allocation of the process: malloc and its family are replaced in the
// benchmark binary, and operator new reaches them too.
#pragma once

#include <cstdint>

namespace tarvex::bench {

std::uint64_t processAllocations();

} // namespace tarvex::bench
