// The export of the shared cup tournament after the standings calculator has
// ranked its group, with hashes pinned for both builds. The facade's tests
// (ts/test/standings.test.ts) pin the same values through a store copy in
// WebAssembly, so native, WebAssembly and the facade give one export.
#include <gtest/gtest.h>

#include "io/public_export.hpp"
#include "io_fixture.hpp"
#include "standings/standings_store.hpp"
#include "util/js_json.hpp"

namespace zel {
namespace {

using iotest::CupFixture;
using iotest::kTournamentId;

TEST(PublicExportParity, RankedCupGivesFixedHashes) {
  CupFixture f;
  standings::StandingsCalculator::recalculateTournament(*f.p, kTournamentId);
  Json e = PublicTournamentExport(f.store).createExport(kTournamentId);
  const Json& group = e["disciplines"][0]["stages"][0]["groups"][0];
  ASSERT_EQ(group["standings"].size(), 4u);
  EXPECT_EQ(group["standings"][0]["entryId"], "p1");
  EXPECT_EQ(group["standings"][0]["hash"], "95041f76fa9707363e0ed654fb1d7a76db7257d1");
  EXPECT_EQ(group["hash"], "d81770f7253590a5866b0cc0b8c750b1a5d014d7");
  EXPECT_EQ(e["disciplines"][0]["hash"], "3cc876eb98c7ce7151f13dfb753550ec15f7fc03");
  EXPECT_EQ(RecordHasher::hashString(jsonStringify(e)), "045a2ce6e1ea6fd847071daa3ac9aad36c6752cf");
}

}  // namespace
}  // namespace zel
