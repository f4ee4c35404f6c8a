#pragma once
// validateTransactionChain: checks that a list of stored transactions forms
// one unbroken chain. The list is sorted in place by `number` (stable, so
// equal numbers keep their input order); callers replay it in that order.
//
// Result: {"isValid": bool, "error": TransactionChainError} with the error only
// when invalid: {"tournamentId", "errorDetail", "lastValidTransactionId",
// "lastValidTransactionNumber"}. errorDetail is one of
// "BASE-TRANSACTION-NUMBER", "BASE-TRANSACTION-BASED-ON",
// "GAP-IN-TRANSACTION-NUMBERS", "TRANSACTION-BASED-ON-INVALID-TRANSACTION",
// "DUPLICATE-TRANSACTION-REFERENCE".
#include <cstddef>
#include <vector>

#include "util/json.hpp"

namespace zel {

// The positions of the list's transactions in the order of their `number`
// (stable: equal numbers keep their input order).
std::vector<std::size_t> transactionOrder(const Json& transactions);

Json validateTransactionChain(Json& transactions, bool fullChain = true);

}  // namespace zel
