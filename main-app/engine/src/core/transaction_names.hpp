#pragma once
// The names a transaction can carry: one per tournament-manager operation
// that writes, plus the name of an imported tournament's single transaction.
// The pages translate each as "SYNC-TRANSACTION-" followed by the name.
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// Every name, each once, in the order of the manager's operations.
const std::vector<std::string>& transactionNames();
bool isTransactionName(std::string_view name);

}  // namespace zel
