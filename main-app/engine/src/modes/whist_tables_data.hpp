#pragma once
// The cyclical whist tables written by tools/whist-gen (whist_tables_data.cpp):
// every player count with a schedule apart from the eight tables written out
// in whist.cpp. Regenerated with the tool built natively:
//   whist-gen search --seed 1 20 21 24 25 ... 96 97 101 > results.txt
//   whist-gen emit results.txt > src/modes/whist_tables_data.cpp
// (every count has its own seeded search, so the output does not depend on
// the number of threads; the slowest count, 96, takes a few minutes.)
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zel::whist_data {

struct GeneratedTable {
  int playerCount;
  const std::uint8_t* table;  // positions, in the layout of a cyclical schedule
  std::size_t length;
};

const std::vector<GeneratedTable>& generatedTables();

}  // namespace zel::whist_data
