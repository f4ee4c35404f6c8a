/*
 * Checks the lists of transaction names and change types, both directly and as the bridge returns
 * them.
 */
#include "core/transaction_names.hpp"

#include <gtest/gtest.h>

#include <set>

#include "bridge/registry.hpp"
#include "core/changes.hpp"
#include "io/tournament_importer.hpp"

using namespace zel;

namespace {

Json okOf(const std::string& command) { return Json::parse(bridge::dispatch(command, "{}"))["ok"]; }

}  // namespace

TEST(TransactionNames, AreDistinctAndNameTheImport) {
  const auto& names = transactionNames();
  // A set drops repeats, so equal sizes mean that no name occurs twice.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  EXPECT_TRUE(isTransactionName(kImportTransactionName));
  EXPECT_TRUE(isTransactionName("SAVE_MATCH_RESULT"));
  // The start of a known name is not enough; whole names are compared.
  EXPECT_FALSE(isTransactionName("SAVE_MATCH"));
  EXPECT_FALSE(isTransactionName(""));
}

TEST(TransactionNames, TheBridgeGivesBothListsAsTheEngineHoldsThem) {
  Json types = okOf("changes.types");
  ASSERT_TRUE(types.is_array());
  EXPECT_EQ(types.get<std::vector<std::string>>(), changeTypes());
  // The count is pinned, so a new change type needs this number raised too.
  EXPECT_EQ(types.size(), 55u);
  Json names = okOf("transactions.names");
  ASSERT_TRUE(names.is_array());
  EXPECT_EQ(names.get<std::vector<std::string>>(), transactionNames());
}
