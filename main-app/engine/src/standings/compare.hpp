#pragma once
// The comparator that ranks standings rows, shared by the group standings,
// qualification seeding and the standings widgets.
#include <string>
#include <utility>
#include <vector>

#include "util/json.hpp"

namespace zel::standings {

// Negative when row a ranks before row b, positive when after, 0 when equal.
//  1. zeroMatchesLast: a row with 0 matches after one with matches;
//  2. deactivatedLast / pausedLast: deactivated (paused) rows after active
//     (unpaused) ones;
//  3. each column with `sort` true, in order: the higher value first, the lower
//     for `reversed` columns; a column a row has no number for decides nothing;
//  4. a row whose result is not final before one whose result is final;
//  5. head-to-head: b's `opponents` value for a, when non-zero (positive: b
//     first);
//  6. lower `startIndex` first, then `entryId` in text order.
int compareStandingsRows(const Json& columns, const Json& a, const Json& b, bool zeroMatchesLast, bool deactivatedLast,
                         bool pausedLast);

// Sorts rows (a JSON array) in place with compareStandingsRows. The sort is a
// stable merge sort of our own, so the order is the same in every build even
// when head-to-head results are circular.
void sortStandingsRows(Json& rows, const Json& columns, bool zeroMatchesLast, bool deactivatedLast, bool pausedLast);
void sortStandingsRows(std::vector<Json>& rows, const Json& columns, bool zeroMatchesLast, bool deactivatedLast,
                       bool pausedLast);

// The order of the rows under compareStandingsRows (positions into `rows`),
// for callers that sort rows together with data of their own.
std::vector<std::size_t> standingsOrder(const std::vector<const Json*>& rows, const Json& columns, bool zeroMatchesLast,
                                        bool deactivatedLast, bool pausedLast);

// What the comparator reads of one row, for callers that hold these values
// without the row record (a row's fields of the same names).
struct StandingsSortKey {
  std::vector<double> values;  // per sort column (standingsSortColumns order)
  std::vector<char> has;       // whether the row has a number for that column
  double matches = 0;
  bool deactivated = false, paused = false, finalResult = false;
  double startIndex = 0;
  const std::string* entryId = nullptr;
  // Head-to-head results: the row's `opponents` object, or else its entries
  // as (opponent entry id, value) pairs.
  const Json* opponents = nullptr;
  const std::vector<std::pair<const std::string*, double>>* opponentList = nullptr;
};
// The ids of the columns rows are sorted by, in order.
std::vector<std::string> standingsSortColumns(const Json& columns);
// The order of the keys under compareStandingsRows (positions into `keys`).
std::vector<std::size_t> standingsOrder(const std::vector<StandingsSortKey>& keys, const Json& columns,
                                        bool zeroMatchesLast, bool deactivatedLast, bool pausedLast);

// Sorts as the group standings do: zero-match rule off, deactivated rows last
// when `hideRemoved`, paused rows last when `hidePaused`.
void sortStandings(Json& rows, const Json& standingsConfig, const Json& selectedColumns);

}  // namespace zel::standings
