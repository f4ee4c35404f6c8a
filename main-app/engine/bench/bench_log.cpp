/*
 * Plays a swiss tournament through the service's writer and cuts the changes into a requested
 * number of transactions. The whole setup forms the first one; after that a round with its open
 * matches takes one, and each result takes one more. The standings hooks are detached while this
 * runs and put back on return. generateBenchLog only supplies a clock, a store and a service of
 * its own for the same path.
 */
#include "bench_log.hpp"

#include <cstdint>
#include <memory>
#include <vector>

#include "core/record.hpp"
#include "util/errors.hpp"

namespace zel::bench {

namespace {

ByteSource fixedBytes() {
  // The state sits behind a shared pointer so that copies of the returned function continue one
  // sequence instead of each starting again at 12345.
  auto state = std::make_shared<std::uint32_t>(12345u);
  return [state](std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      *state = *state * 1664525u + 1013904223u;
      // The top byte is taken because the low bits of such a generator repeat after very few
      // steps.
      out[i] = static_cast<std::uint8_t>(*state >> 24);
    }
  };
}

// Switches the service's standings calculator off for the lifetime of the object.
class StandingsOff {
 public:
  // The hooks must be saved before they are cleared, as the destructor restores this copy even
  // when an exception ends the writing.
  explicit StandingsOff(PersistenceService& p) : p_(p), saved_(p.standingsCalculator()) {
    p.setStandingsCalculator({});
  }
  ~StandingsOff() { p_.setStandingsCalculator(saved_); }
  StandingsOff(const StandingsOff&) = delete;
  StandingsOff& operator=(const StandingsOff&) = delete;

 private:
  PersistenceService& p_;
  StandingsCalculatorHooks saved_;
};

}  // namespace

// Only the clock's address is kept, so the clock must outlive the handler. Each call starts a new
// byte sequence.
ChangeHandlerOptions benchHandlerOptions(const Clock* clock) {
  ChangeHandlerOptions o;
  o.manualMode = true;
  o.timestampGenerator = clock;
  o.randomBytes = fixedBytes();
  return o;
}

BenchLog writeBenchLog(PersistenceService& p, ManualClock& clock, int transactionCount) {
  StandingsOff off(p);
  BenchLog out;
  TournamentWriter& w = p.writer;
  w.addTournament(Json::parse(R"({"_id":"t1","sport":"table_soccer","name":"Bench","state":"running","options":{}})"));
  std::string d =
      str(w.addDiscipline("t1", Json::parse(R"({"name":"S","shortName":"S","entryType":"single"})")), "_id");
  std::string s =
      str(w.addStage("t1", {d}, Json::parse(R"({"name":"Q","tournamentMode":"swiss","options":{}})")), "_id");
  std::string g = str(w.addGroup("t1", {d}, s, Json::parse(R"({"name":"A","state":"running","options":{}})")), "_id");
  Json entries = Json::array();
  std::vector<std::string> ids;
  for (int i = 0; i < kBenchEntries; ++i) {
    ids.push_back("p" + std::to_string(i));
    Json e = Json::object();
    e["_id"] = ids.back();
    e["type"] = "player";
    e["firstName"] = "Player";
    e["lastName"] = std::to_string(i);
    entries.push_back(e);
  }
  w.addEntriesToDiscipline(entries, "t1", d, s, g);
  p.changeHandler.createTransaction();
  int transactions = 1;
  // For 10000 transactions, setup and 77 full rounds of 129 give 9934; round 77 is added as number
  // 9935 and 65 of its matches get results.
  for (int round = 0; transactions < transactionCount; ++round) {
    std::string r = str(w.addRound("t1", s, g, 0, Json::parse("{\"index\":" + std::to_string(round) + "}")), "_id");
    Json matches = Json::array();
    for (int k = 0; k < kBenchEntries / 2; ++k) {
      Json m = Json::object();
      // The modulo closes the circle: in round 1 the last pair is p255 and p0, so every entry
      // plays once per round.
      m["entries"] = Json::array({ids[(2 * k + round) % kBenchEntries], ids[(2 * k + 1 + round) % kBenchEntries]});
      m["entryIds"] = m["entries"];
      m["state"] = "open";
      m["encounters"] = Json::array();
      matches.push_back(m);
    }
    Json added = w.addMatches("t1", s, g, r, round, matches);
    p.changeHandler.createTransaction();
    ++transactions;
    for (const auto& m : added) {
      if (transactions >= transactionCount) break;
      clock.advance(1000);
      w.updateMatch(str(m, "_id"),
                    Json::parse(R"({"state":"played","encounters":[[[7,5]]],"points":[1,0],"winner":0})"));
      p.changeHandler.createTransaction();
      ++transactions;
      out.lastMatchId = str(m, "_id");
      out.lastRoundId = r;
    }
  }
  out.transactions = p.changeHandler.getTransactionLog();
  return out;
}

BenchLog generateBenchLog(int transactions) {
  ManualClock clock{1700000000000LL};
  TournamentRepos store{"t1", false};
  PersistenceService p(store, benchHandlerOptions(&clock));
  return writeBenchLog(p, clock, transactions);
}

}  // namespace zel::bench
