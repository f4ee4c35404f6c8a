/*
 * Ranks standings rows by reducing each row to a compact key and sorting positions instead of the
 * rows themselves. sortColumnsOf picks the deciding columns, keyOf reads one row against them, and
 * compareKeys applies the tie-break chain. The sorting entry points share one merge sort over an
 * index list, and the row-sorting ones then move the rows into that order. Keys point into the
 * rows they were read from, so the rows must stay alive and unmoved until the order is known.
 */
#include "standings/compare.hpp"

#include <cstring>
#include <string>
#include <string_view>

#include "core/record.hpp"
#include "standings/columns.hpp"

namespace zel::standings {

namespace {

// Only a JSON true counts; a number 1 or a text "true" is read as false.
bool isTrue(const Json& v) { return v.is_boolean() && v.get<bool>(); }

struct SortColumn {
  std::string id;
  bool reversed;
};

// Keeps the given order, since the first column that differs decides. Entries without a text `_id`
// or without `sort` exactly true are left out, and anything but an array gives no sort columns.
std::vector<SortColumn> sortColumnsOf(const Json& columns) {
  std::vector<SortColumn> out;
  if (!columns.is_array()) return out;
  for (const Json& c : columns) {
    const Json& id = fieldValue(c, "_id");
    if (!id.is_string() || !isTrue(fieldValue(c, "sort"))) continue;
    bool reversed = false;
    const Json& r = fieldValue(c, "reversed");
    // A boolean `reversed` on the column itself wins. Otherwise the catalogue decides, and an id
    // it does not know sorts with higher values first.
    if (r.is_boolean()) {
      reversed = r.get<bool>();
    } else {
      for (const auto& cat : columnCatalogue())
        if (id.get_ref<const std::string&>() == cat.id) reversed = cat.reversed;
    }
    out.push_back({id.get<std::string>(), reversed});
  }
  return out;
}

// What the comparator reads of one row, taken out once per sort.
using Key = StandingsSortKey;

Key keyOf(const Json& row, const std::vector<SortColumn>& columns) {
  // Static because the key keeps its address beyond this call; a row without a text `entryId` then
  // compares as an empty id instead of dereferencing null.
  static const std::string none;
  Key k;
  k.values.reserve(columns.size());
  k.has.reserve(columns.size());
  for (const auto& c : columns) {
    const Json& v = fieldValue(row, c.id);
    // The 0 stored for a missing number is only a placeholder that keeps both lists aligned with
    // `columns`; compareKeys must look at `has` before it uses the value.
    k.has.push_back(v.is_number());
    k.values.push_back(v.is_number() ? v.get<double>() : 0);
  }
  const Json& m = fieldValue(row, "matches");
  k.matches = m.is_number() ? m.get<double>() : 0;
  k.deactivated = isTrue(fieldValue(row, "deactivated"));
  k.paused = isTrue(fieldValue(row, "paused"));
  k.finalResult = isTrue(fieldValue(row, "finalResult"));
  const Json& s = fieldValue(row, "startIndex");
  k.startIndex = s.is_number() ? s.get<double>() : 0;
  const Json& id = fieldValue(row, "entryId");
  k.entryId = id.is_string() ? &id.get_ref<const std::string&>() : &none;
  const Json& o = fieldValue(row, "opponents");
  k.opponents = o.is_object() ? &o : nullptr;
  return k;
}

struct Flags {
  bool zeroMatchesLast, deactivatedLast, pausedLast;
};

// Expects both keys to have one `values` and one `has` element per column, and a non-null
// `entryId`. The checks run from strongest to weakest and the first one that differs returns, so
// their order is the ranking rule.
int compareKeys(const Key& a, const Key& b, const std::vector<SortColumn>& columns, const Flags& f) {
  if (f.zeroMatchesLast) {
    const bool az = a.matches == 0, bz = b.matches == 0;
    if (az != bz) return az ? 1 : -1;
  }
  if (f.deactivatedLast && a.deactivated != b.deactivated) return a.deactivated ? 1 : -1;
  if (f.pausedLast && a.paused != b.paused) return a.paused ? 1 : -1;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // A column is skipped when either side lacks a number. Three rows can therefore form a circle:
    // with 5, none and 3, the middle row is ranked against both others by later criteria.
    if (!a.has[i] || !b.has[i] || a.values[i] == b.values[i]) continue;
    const bool aFirst = columns[i].reversed ? a.values[i] < b.values[i] : a.values[i] > b.values[i];
    return aFirst ? -1 : 1;
  }
  if (a.finalResult != b.finalResult) return a.finalResult ? 1 : -1;
  // Only b's results are read, so the answer depends on which row is passed as b unless both rows
  // hold matching results. The pair list is used only when there is no `opponents` object.
  if (b.opponents) {
    auto it = b.opponents->find(*a.entryId);
    if (it != b.opponents->end() && it->is_number()) {
      const double h = it->get<double>();
      if (h > 0) return 1;
      if (h < 0) return -1;
    }
  } else if (b.opponentList) {
    for (const auto& [opponent, h] : *b.opponentList) {
      // Comparing the pointers first avoids a text comparison when both share one string; equal
      // text at different addresses still matches.
      if (opponent != a.entryId && *opponent != *a.entryId) continue;
      if (h > 0) return 1;
      if (h < 0) return -1;
      // The first entry for this opponent settles the step: a value of 0 falls through to
      // `startIndex`.
      break;
    }
  }
  if (a.startIndex != b.startIndex) return a.startIndex < b.startIndex ? -1 : 1;
  if (*a.entryId != *b.entryId) return *a.entryId < *b.entryId ? -1 : 1;
  return 0;
}

// Stable top-down merge sort over positions; never relies on the comparator
// being transitive.
void mergeSort(std::vector<std::size_t>& order, const std::vector<Key>& keys, const std::vector<SortColumn>& columns,
               const Flags& flags) {
  std::vector<std::size_t> buffer(order.size());
  struct Sorter {
    std::vector<std::size_t>& v;
    std::vector<std::size_t>& tmp;
    const std::vector<Key>& keys;
    const std::vector<SortColumn>& columns;
    const Flags& flags;
    void run(std::size_t lo, std::size_t hi) {
      // Also covers an empty list, where both bounds are 0.
      if (hi - lo < 2) return;
      const std::size_t mid = lo + (hi - lo) / 2;
      run(lo, mid);
      run(mid, hi);
      // When the last row of the left half does not rank after the first of the right, the halves
      // are taken as already in order and the merge is skipped.
      if (compareKeys(keys[v[mid - 1]], keys[v[mid]], columns, flags) <= 0) return;
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) {
        // The right element goes first only when strictly better, so equal rows keep their input
        // order. Each pass takes exactly one element, so the loop ends whatever the comparator
        // answers.
        if (compareKeys(keys[v[j]], keys[v[i]], columns, flags) < 0)
          tmp[k++] = v[j++];
        else
          tmp[k++] = v[i++];
      }
      while (i < mid) tmp[k++] = v[i++];
      while (j < hi) tmp[k++] = v[j++];
      for (std::size_t p = lo; p < hi; ++p) v[p] = tmp[p];
    }
  } sorter{order, buffer, keys, columns, flags};
  sorter.run(0, order.size());
}

template <typename Rows>
void sortRows(Rows& rows, const Json& columnsJson, const Flags& flags) {
  // Works for a JSON array and for a vector of rows, as both offer size() and indexing.
  const auto columns = sortColumnsOf(columnsJson);
  std::vector<Key> keys;
  keys.reserve(rows.size());
  for (const auto& row : rows) keys.push_back(keyOf(row, columns));
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  mergeSort(order, keys, columns, flags);
  std::vector<Json> sorted;
  sorted.reserve(rows.size());
  // Moving starts only after the order is final, because the keys hold pointers into these rows.
  // An order of 2, 0, 1 puts the third input row first.
  for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
  for (std::size_t i = 0; i < sorted.size(); ++i) rows[i] = std::move(sorted[i]);
}

}  // namespace

std::vector<std::size_t> standingsOrder(const std::vector<const Json*>& rows, const Json& columnsJson,
                                        bool zeroMatchesLast, bool deactivatedLast, bool pausedLast) {
  const auto columns = sortColumnsOf(columnsJson);
  std::vector<Key> keys;
  keys.reserve(rows.size());
  for (const Json* row : rows) keys.push_back(keyOf(*row, columns));
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  mergeSort(order, keys, columns, Flags{zeroMatchesLast, deactivatedLast, pausedLast});
  return order;
}

std::vector<std::string> standingsSortColumns(const Json& columnsJson) {
  std::vector<std::string> ids;
  for (auto& c : sortColumnsOf(columnsJson)) ids.push_back(std::move(c.id));
  return ids;
}

std::vector<std::size_t> standingsOrder(const std::vector<StandingsSortKey>& keys, const Json& columnsJson,
                                        bool zeroMatchesLast, bool deactivatedLast, bool pausedLast) {
  // The keys must have been filled against the same columns, in the order standingsSortColumns
  // gives for this JSON, since values are matched to columns by index alone.
  const auto columns = sortColumnsOf(columnsJson);
  std::vector<std::size_t> order(keys.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  mergeSort(order, keys, columns, Flags{zeroMatchesLast, deactivatedLast, pausedLast});
  return order;
}

int compareStandingsRows(const Json& columns, const Json& a, const Json& b, bool zeroMatchesLast, bool deactivatedLast,
                         bool pausedLast) {
  const auto sortColumns = sortColumnsOf(columns);
  return compareKeys(keyOf(a, sortColumns), keyOf(b, sortColumns), sortColumns,
                     Flags{zeroMatchesLast, deactivatedLast, pausedLast});
}

void sortStandingsRows(Json& rows, const Json& columns, bool zeroMatchesLast, bool deactivatedLast, bool pausedLast) {
  if (!rows.is_array()) return;
  sortRows(rows, columns, Flags{zeroMatchesLast, deactivatedLast, pausedLast});
}

void sortStandingsRows(std::vector<Json>& rows, const Json& columns, bool zeroMatchesLast, bool deactivatedLast,
                       bool pausedLast) {
  sortRows(rows, columns, Flags{zeroMatchesLast, deactivatedLast, pausedLast});
}

void sortStandings(Json& rows, const Json& standingsConfig, const Json& selectedColumns) {
  sortStandingsRows(rows, selectedColumns, false, isTrue(fieldValue(standingsConfig, "hideRemoved")),
                    isTrue(fieldValue(standingsConfig, "hidePaused")));
}

}  // namespace zel::standings
