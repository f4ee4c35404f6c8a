/*
 * Sorts a transaction list by number, then walks neighbouring pairs to prove that each one
 * continues the one before. The sort works on positions rather than records, and validation then
 * rebuilds the caller's list from them, so the list stays reordered even when a check fails. The
 * walk stops at the first break and reports the predecessor as the last valid transaction.
 */
#include "core/chain.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "util/errors.hpp"

namespace zel {

namespace {
// A break at the base passes null for both last-valid values, since nothing precedes it.
Json invalid(const Json& first, const char* detail, Json lastId, Json lastNumber) {
  Json error = Json::object();
  error["tournamentId"] = field(first, "tournamentId") ? first["tournamentId"] : Json();
  error["errorDetail"] = detail;
  error["lastValidTransactionId"] = std::move(lastId);
  error["lastValidTransactionNumber"] = std::move(lastNumber);
  Json result = Json::object();
  result["isValid"] = false;
  result["error"] = std::move(error);
  return result;
}

Json fieldOrNull(const Json& record, const char* name) {
  const Json* f = field(record, name);
  return f ? *f : Json();
}
}  // namespace

std::vector<std::size_t> transactionOrder(const Json& transactions) {
  if (!transactions.is_array()) throw EngineError("Transactions must be a list");
  std::vector<double> numbers;
  numbers.reserve(transactions.size());
  for (const auto& tx : transactions) numbers.push_back(number(tx, "number"));
  std::vector<std::size_t> order(transactions.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return numbers[a] < numbers[b]; });
  return order;
}

Json validateTransactionChain(Json& transactions, bool fullChain) {
  const std::vector<std::size_t> order = transactionOrder(transactions);
  Json sorted = Json::array();
  // Moving empties the source elements, so the list is unusable until the assignment below
  // replaces it.
  for (std::size_t i : order) sorted.push_back(std::move(transactions[i]));
  transactions = std::move(sorted);

  Json valid = Json::object();
  valid["isValid"] = true;
  if (transactions.empty()) return valid;
  const Json& first = transactions[0];
  if (fullChain) {
    // A full chain must start at 0; a partial one may start at any number, such as 5.
    if (integer(first, "number", -1) != 0 || !field(first, "number"))
      return invalid(first, "BASE-TRANSACTION-NUMBER", Json(), Json());
    const Json* basedOn = field(first, "basedOn");
    if (basedOn && !basedOn->is_null()) return invalid(first, "BASE-TRANSACTION-BASED-ON", Json(), Json());
  }
  double n = number(first, "number");
  std::set<std::string> seen;
  if (auto id = optStr(first, "internalId")) seen.insert(*id);
  for (std::size_t k = 1; k < transactions.size(); ++k) {
    const Json& p = transactions[k - 1];
    const Json& t = transactions[k];
    const Json* num = field(t, "number");
    // Numbers 5, 6, 8 fail at k = 2, where 5 + 2 = 7 is expected; a repeated number fails the same
    // way.
    if (!num || !num->is_number() || num->get<double>() != n + static_cast<double>(k))
      return invalid(first, "GAP-IN-TRANSACTION-NUMBERS", fieldOrNull(p, "_id"), fieldOrNull(p, "number"));
    // Absent and null compare equal here.
    if (fieldOrNull(t, "basedOn") != fieldOrNull(p, "internalId"))
      return invalid(first, "TRANSACTION-BASED-ON-INVALID-TRANSACTION", fieldOrNull(p, "internalId"),
                     fieldOrNull(p, "number"));
    std::string id = str(t, "internalId");
    // Ids a, b, a can pass the link check, so reuse needs its own test.
    if (!seen.insert(id).second)
      return invalid(first, "DUPLICATE-TRANSACTION-REFERENCE", fieldOrNull(p, "_id"), fieldOrNull(p, "number"));
  }
  return valid;
}

}  // namespace zel
