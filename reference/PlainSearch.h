// The plain exhaustive search: the reference that the program's search is checked against, report
// for report. Only the tests and the benchmarks link it; the program does not.
#pragma once

#include <cstdint>
#include <span>

#include "search/Search.h"

namespace VantorelReference {

// Visits every non-empty combination of positions of sizes whose total is at most volume, in
// lexicographic order of positions ({0}, {0,1}, {0,1,2}, ..., {1}, ...), and calls report for each
// that leaves strictly less unused than all visited before it (the first improvement is any
// combination that leaves less than volume). Stops right after a combination that leaves nothing,
// or once visitLimit combinations have been visited (then unfinished). Depth costs no stack: a
// million items are searched as safely as ten. Sizes may come in any order. Throws
// std::invalid_argument when a size is negative.
Vantorel::TSearchStats SearchSubsetsPlain(std::span<const std::int64_t> sizes, std::int64_t volume,
                                          const Vantorel::TSolutionReport& report,
                                          std::uint64_t visitLimit = Vantorel::kNoVisitLimit);

}  // namespace VantorelReference
