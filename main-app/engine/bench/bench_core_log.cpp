// Writes the benchmark log (bench_log.hpp) as one JSON text to standard
// output: {"transactions": [...], "lastMatchId", "lastRoundId"}. The benchmark
// scripts over the WebAssembly module replay it.
//
// Usage: bench_core_log [transactions = 10000]
#include <cstdlib>
#include <iostream>
#include <string>

#include "bench_log.hpp"

int main(int argc, char** argv) {
  long n = zel::bench::kBenchTransactions;
  if (argc > 1) n = std::strtol(argv[1], nullptr, 10);
  if (n < 2 || n > 100000) {
    std::cerr << "transactions must be between 2 and 100000\n";
    return 2;
  }
  zel::bench::BenchLog log = zel::bench::generateBenchLog(static_cast<int>(n));
  zel::Json out = zel::Json::object();
  out["transactions"] = std::move(log.transactions);
  out["lastMatchId"] = log.lastMatchId;
  out["lastRoundId"] = log.lastRoundId;
  std::cout << out.dump() << '\n';
  return 0;
}
