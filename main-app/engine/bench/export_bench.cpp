// The public export of a running swiss tournament of 256 entries: 8 rounds of
// 128 matches (the last one still being played on 32 courts), ranked
// standings and reannouncements. Cases: the export of the store itself, the
// export as the bridge computes it (on a copy made from the store's snapshot),
// and the played-match rows of the displays from a finished export.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/changes.hpp"
#include "core/clock.hpp"
#include "core/persistence.hpp"
#include "core/snapshot.hpp"
#include "io/public_export.hpp"
#include "standings/standings_store.hpp"

namespace {

using namespace zel;

constexpr int kEntries = 256;
constexpr int kRounds = 8;
constexpr int kCourts = 32;
const char* const kTournament = "zel:benchExport001";
const char* const kDiscipline = "zel:benchExpDisc01";
const char* const kStage = "zel:benchExpStage1";
const char* const kGroup = "zel:benchExpGroup1";

// Repeatable pseudo-random numbers that rely on unsigned wraparound. The shift drops the low eight
// bits, which have short cycles: without it, next() % 8 would repeat after at most eight calls.
// Results fit in 24 bits.
struct Lcg {
  std::uint32_t state;
  std::uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

// Pads to two digits for ids and time stamps: 7 gives "07", 12 gives "12". Expects 0 to 99.
std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Holds the tournament together with the clock and store its service works on. The member order
// matters: the service receives the address of the clock and a reference to the store, so it is
// declared last and destroyed first. Construction runs the whole build, so a finished object is
// ready for export.
struct ExportTournament {
  ManualClock clock{1760000000000};
  TournamentRepos store{kTournament, false};
  std::unique_ptr<PersistenceService> p;

  ExportTournament() {
    ChangeHandlerOptions options;
    options.manualMode = true;
    options.timestampGenerator = &clock;
    p = std::make_unique<PersistenceService>(store, options, standings::calculatorHooks());
    build();
  }

  // Sends a change straight to the handler, so the payload itself sets ids and order numbers that
  // later steps refer to by constant.
  void apply(const char* type, Json payload) { p->changeHandler.applyChange(makeChange(type, std::move(payload))); }

  // Builds from the outside in: tournament, entries, discipline, stage and group come first, then
  // courts, rounds and matches, because later payloads name the ids of earlier ones. Matches in
  // play and standings come last, as they depend on the matches.
  void build() {
    p->writer.addTournament(Json{{"_id", kTournament},
                                 {"code", "BENCH"},
                                 {"sport", "table_soccer"},
                                 {"name", "Export Open"},
                                 {"state", "running"},
                                 {"options", Json::object()},
                                 {"createdAt", "2025-10-01T10:00:00.000Z"}});
    Json entries = Json::array();
    // Keeps the ids in creation order; the assignment to the group and the pairing of each round
    // both use this list.
    std::vector<std::string> ids;
    for (int i = 0; i < kEntries; ++i) {
      ids.push_back("p" + std::to_string(i));
      entries.push_back(Json{{"_id", ids.back()},
                             {"type", "player"},
                             {"firstName", "Player"},
                             {"lastName", "Number " + std::to_string(i)},
                             {"categories", Json::array()},
                             {"reference", Json::array()}});
    }
    p->writer.addEntries(entries);
    apply(change::ADD_DISCIPLINE, Json{{"discipline", Json{{"_id", kDiscipline},
                                                           {"tournamentId", kTournament},
                                                           {"order", 0},
                                                           {"name", "Open Singles"},
                                                           {"shortName", "OS"},
                                                           {"entryType", "single"}}}});
    Json columns = Json::array();
    for (const char* id : {"points", "bh1", "bh2", "sb", "goalsDiff"})
      columns.push_back(Json{{"_id", id}, {"visible", true}, {"sort", true}});
    apply(
        change::ADD_STAGE,
        Json{{"stage",
              Json{{"_id", kStage},
                   {"tournamentId", kTournament},
                   {"disciplineIds", Json::array({kDiscipline})},
                   {"order", 0},
                   {"state", "running"},
                   {"name", "Swiss"},
                   {"tournamentMode", "swiss"},
                   {"options", Json{{"pointsForWin", 2}, {"pointsForDraw", 1}}},
                   {"standingsConfig",
                    Json{{"columns", columns}, {"direction", "rtl"}, {"hidePaused", false}, {"hideRemoved", true}}}}}});
    apply(change::ADD_GROUP, Json{{"group", Json{{"_id", kGroup},
                                                 {"tournamentId", kTournament},
                                                 {"disciplineIds", Json::array({kDiscipline})},
                                                 {"stageId", kStage},
                                                 {"order", 0},
                                                 {"state", "running"},
                                                 {"options", Json::object()}}}});
    // The entries were added without a place in the tournament; this links them to the discipline,
    // stage and group, which must exist by now.
    p->writer.assignEntries(ids, kTournament, kDiscipline, kStage, std::string(kGroup), false);

    Json courts = Json::array();
    Json assignments = Json::array();
    // Courts count from 1, so the match with index m is later put on court m + 1. Each assignment
    // id joins court and tournament, for example "court1_zel:benchExport001".
    for (int c = 1; c <= kCourts; ++c) {
      const std::string id = "court" + std::to_string(c);
      courts.push_back(Json{{"_id", id}, {"number", c}, {"name", std::to_string(c)}});
      assignments.push_back(Json{{"_id", id + "_" + kTournament},
                                 {"tournamentId", kTournament},
                                 {"courtId", id},
                                 {"active", true},
                                 {"disciplineIds", Json::array({kDiscipline})},
                                 {"groupIds", Json::array({kGroup})}});
    }
    p->writer.addCourts(courts);
    p->writer.saveCourtAssignments(assignments);

    // The fixed seed gives the same scores on every run, so the exported data stays comparable
    // between runs.
    Lcg random{7};
    Json active = Json::array();
    for (int r = 0; r < kRounds; ++r) {
      const std::string roundId = "zel:benchRound" + two(r);
      // The round goes in before its matches, which are added under its id at the end of the loop
      // body.
      apply(change::ADD_ROUND, Json{{"round", Json{{"_id", roundId},
                                                   {"tournamentId", kTournament},
                                                   {"stageId", kStage},
                                                   {"groupId", kGroup},
                                                   {"groupOrder", 0},
                                                   {"order", r},
                                                   {"index", r}}}});
      Json matches = Json::array();
      for (int m = 0; m < kEntries / 2; ++m) {
        // Each round shifts the list by 37 places and pairs neighbours, wrapping at the end. In
        // round 1, match 0 is p37 against p38 and match 109 is p255 against p0. As the 128 pairs
        // cover 256 consecutive places, every entry plays exactly once per round.
        const std::string a = ids[(m * 2 + r * 37) % kEntries];
        const std::string b = ids[(m * 2 + 1 + r * 37) % kEntries];
        Json match{{"_id", roundId + "-m" + std::to_string(m)},
                   {"entries", Json::array({a, b})},
                   {"entryIds", Json::array({a, b})}};
        // Only the first 32 matches of round 7 are in play. The other 96 of that round and the 896
        // of the earlier rounds are finished, 992 in all.
        const bool running = r == kRounds - 1 && m < kCourts;
        if (!running) {
          const int goalsA = static_cast<int>(random.next() % 8);
          // Exactly one side reaches 7, so no match is drawn. A first draw of 3 gives 3:7, points
          // [0,2] and winner 1; a first draw of 7 takes a second number from 0 to 6 for the loser.
          // The second number is drawn only in that case, so changing this shifts all later
          // scores.
          const int goalsB = goalsA == 7 ? static_cast<int>(random.next() % 7) : 7;
          match["state"] = "played";
          match["encounters"] = Json::array({Json::array({Json::array({goalsA, goalsB})})});
          // The 2 for a win repeats pointsForWin from the stage options; change both together.
          match["points"] = Json::array({goalsA > goalsB ? 2 : 0, goalsA > goalsB ? 0 : 2});
          match["winner"] = goalsA > goalsB ? 0 : 1;
          match["draw"] = false;
          match["startTime"] = "2025-10-09T" + two(9 + r) + ":00:00.000Z";
          // Hours run from 09 to 16 over the rounds and minutes from 10 to 49 over the matches, so
          // the end is after the start within the same hour. Match 95 of round 0 ends at 09:25.
          match["endTime"] = "2025-10-09T" + two(9 + r) + ":" + two(10 + m % 40) + ":00.000Z";
        } else {
          match["state"] = "running";
          match["encounters"] = Json::array();
          match["startTime"] = "2025-10-09T" + two(9 + r) + ":05:00.000Z";
          // The record copies the match id here, before the match is moved into the list below and
          // left without its content.
          active.push_back(Json{{"courtId", "court" + std::to_string(m + 1)},
                                {"matchId", match["_id"]},
                                {"tournamentId", kTournament},
                                {"stageId", kStage},
                                {"groupId", kGroup},
                                {"entryIds", Json::array({a, b})},
                                {"announced", true}});
        }
        matches.push_back(std::move(match));
      }
      p->writer.addMatches(kTournament, kStage, kGroup, roundId, r, matches);
    }
    // Applied after the loop, when the matches these records point to are in the store.
    apply(change::ADD_ACTIVE_MATCHES, Json{{"activeMatches", active}});
    // Calls the first entry of the first eight running matches again: p3, p5 and so on up to p17.
    // This needs at least eight running matches, so kCourts must not drop below 8.
    for (int i = 0; i < 8; ++i)
      p->writer.reannounce(active[i]["entryIds"][0].get<std::string>(), active[i]["matchId"].get<std::string>());
    // The build never calls createTransaction, so the standings are computed explicitly here, once
    // all results are in.
    standings::StandingsCalculator::recalculateTournament(*p, kTournament);
  }
};

// Built on the first call and then shared by all cases in this file. Callers fetch it before their
// timing loop, which keeps the build out of the figures; it is const because a change in one case
// would alter the input of the next.
const ExportTournament& tournament() {
  static const ExportTournament t;
  return t;
}

void BM_PublicExportOfStore(benchmark::State& state) {
  const ExportTournament& t = tournament();
  for (auto _ : state) {
    // Creating the exporter and releasing the result both happen inside the loop, so they count
    // towards the time.
    Json e = PublicTournamentExport(t.store).createExport(kTournament);
    benchmark::DoNotOptimize(e);
  }
  state.counters["entries"] = kEntries;
}
BENCHMARK(BM_PublicExportOfStore)->Unit(benchmark::kMillisecond);

// What publicExport.createExport does with a store handle: snapshot, copy, export.
void BM_PublicExportOfCopy(benchmark::State& state) {
  const ExportTournament& t = tournament();
  for (auto _ : state) {
    Json snapshot = dumpStore(t.store, "", "", 0, 0, "");
    // The copy must live until the export is finished, as the exporter is built on it. Its release
    // at the end of each pass is timed too.
    std::unique_ptr<TournamentRepos> copy = createFromDump(snapshot, false);
    Json e = PublicTournamentExport(*copy).createExport(kTournament);
    benchmark::DoNotOptimize(e);
  }
}
BENCHMARK(BM_PublicExportOfCopy)->Unit(benchmark::kMillisecond);

// The export as the file written by the tournament list: JSON text with two-blank indentation.
void BM_PublicExportText(benchmark::State& state) {
  // The export is made once outside the loop, so only turning it into text is measured.
  const Json e = PublicTournamentExport(tournament().store).createExport(kTournament);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = e.dump(2);
    // Each pass writes the same unchanged export, so the size from the last pass holds for all of
    // them.
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PublicExportText)->Unit(benchmark::kMillisecond);

void BM_PlayedMatchRows(benchmark::State& state) {
  // Prepared before timing, so the figure covers the derivation of the rows alone and not the
  // export they come from.
  const Json e = PublicTournamentExport(tournament().store).createExport(kTournament);
  std::size_t rows = 0;
  for (auto _ : state) {
    Json r = playedMatchRows(e);
    rows = r.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PlayedMatchRows)->Unit(benchmark::kMillisecond);

}  // namespace
