#pragma once
// The log the engine benchmarks replay: one tournament of 256 single entries in
// one swiss group, rounds of 128 matches, one match result per transaction,
// about 10,000 transactions in all. Ids, internal ids and timestamps come from
// fixed sources, so every run writes the same log. Shared by the native
// benchmarks and bench_core_log, which writes it for the benchmark scripts over
// the WebAssembly module.
#include <string>

#include "core/persistence.hpp"
#include "util/json.hpp"

namespace zel::bench {

inline constexpr int kBenchTransactions = 10000;
inline constexpr int kBenchEntries = 256;

struct BenchLog {
  Json transactions = Json::array();
  std::string lastMatchId;  // the match of the last transaction
  std::string lastRoundId;  // its round
};

// Options of a change handler with a fixed clock and fixed random bytes.
ChangeHandlerOptions benchHandlerOptions(const Clock* clock);

// Writes the log through `p` (a fresh service over an empty store "t1", whose
// handler was built with benchHandlerOptions) with the standings calculator
// switched off, as stored logs hold no standings. `transactions` is the
// length of the log (at least 2).
BenchLog writeBenchLog(PersistenceService& p, ManualClock& clock, int transactions = kBenchTransactions);

// The same log written into a temporary store.
BenchLog generateBenchLog(int transactions = kBenchTransactions);

}  // namespace zel::bench
