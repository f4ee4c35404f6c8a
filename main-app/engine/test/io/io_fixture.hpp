/*
 * Constructing the fixture fills a store with a complete cup, written through a persistence
 * service that has the standings calculator's hooks attached. Parents are written before their
 * children: tournament, entries, discipline, stage, group and rounds, then matches, courts and
 * what happens on them. Some records go through the writer and others are applied as ready-made
 * changes, so that ids, orders and states are exactly as given. Tests that pin hashes depend on
 * each value here.
 */
#pragma once
// A small running tournament built from fixed change records (fixed ids and
// times), shared by the export and import tests.
#include <memory>
#include <string>

#include "core/changes.hpp"
#include "core/clock.hpp"
#include "core/persistence.hpp"
#include "core/record.hpp"
#include "core/record_hasher.hpp"
#include "core/snapshot.hpp"
#include "standings/standings_store.hpp"
#include "util/errors.hpp"

namespace zel::iotest {

// The JSON texts below spell the same id out, so a change here has to be made there too.
inline const char* kTournamentId = "zel:ioCup000000001";

// Clock and store are declared before the service because it is built on both and has to be
// destroyed first.
struct CupFixture {
  ManualClock clock{1760000000000};
  TournamentRepos store{kTournamentId, false};
  std::unique_ptr<PersistenceService> p;

  CupFixture() {
    ChangeHandlerOptions options;
    options.manualMode = true;
    options.timestampGenerator = &clock;
    p = std::make_unique<PersistenceService>(store, options, standings::calculatorHooks());
    build();
  }

  // Applies a finished change without the writer's own rules. The writer's addStage, for one,
  // turns a new stage to planned, and its addActiveMatch also changes the match; the cup needs a
  // running stage and a played match still on court.
  void apply(const char* type, Json payload) { p->changeHandler.applyChange(makeChange(type, std::move(payload))); }

  void build() {
    p->writer.addTournament(Json::parse(R"({"_id":"zel:ioCup000000001","code":"CUP1","sport":"table_soccer",
      "name":"Spring Cup","description":"Open singles","startTime":"2025-10-09T08:00:00.000Z",
      "entryFee":false,"options":{"matchAnnouncement":"automatic","activeMatchSize":"normal"},
      "state":"running","ownerId":"user-1","adminIds":["user-1"],
      "createdAt":"2025-10-01T10:00:00.000Z","updatedAt":"2025-10-09T08:00:00.000Z"})"));
    // The entries differ in form: full names, a single name, a team with an empty slot between its
    // two players, and a placeholder for a missing partner.
    p->writer.addEntries(Json::parse(R"([
      {"_id":"p1","type":"player","firstName":"Anna Maria","lastName":"Smith","categories":[],"reference":[]},
      {"_id":"p2","type":"player","firstName":"Ben","lastName":"Jones","categories":[],"reference":[]},
      {"_id":"p3","type":"player_name","name":"Carl"},
      {"_id":"p4","type":"player_name","name":"Dora"},
      {"_id":"p1_p2","type":"team","players":["p1","","p2"]},
      {"_id":"<zel-no-partner>","type":"pre-registration-no-partner"}])"));
    apply(change::ADD_DISCIPLINE, Json::parse(R"({"discipline":{"_id":"zel:ioDisc00000001",
      "tournamentId":"zel:ioCup000000001","order":0,"name":"Singles","shortName":"S","entryType":"single"}})"));
    apply(change::ADD_STAGE, Json::parse(R"({"stage":{"_id":"zel:ioStage0000001","tournamentId":"zel:ioCup000000001",
      "disciplineIds":["zel:ioDisc00000001"],"order":0,"state":"running","name":"Qualifying",
      "tournamentMode":"swiss","options":{"pointsForWin":2,"pointsForDraw":1,"byeRating":"normal"},
      "standingsConfig":{"columns":[{"_id":"points","visible":true,"sort":true},
        {"_id":"matches","visible":true,"sort":false}],"direction":"rtl","hidePaused":false,"hideRemoved":true}}})"));
    // The group gives 3 points for a win where its stage gives 2. The standings row at the end has
    // 3 points after one match, in line with the group's value.
    apply(change::ADD_GROUP, Json::parse(R"({"group":{"_id":"zel:ioGroup0000001","tournamentId":"zel:ioCup000000001",
      "disciplineIds":["zel:ioDisc00000001"],"stageId":"zel:ioStage0000001","order":0,"name":"Group A",
      "state":"running","options":{"pointsForWin":3}}})"));
    // Only the four single players are assigned; the team and the placeholder exist as entries
    // without a discipline.
    p->writer.assignEntries({"p1", "p2", "p3", "p4"}, kTournamentId, "zel:ioDisc00000001", "zel:ioStage0000001",
                            std::string("zel:ioGroup0000001"), false);
    const char* rounds[] = {
        R"({"_id":"zel:ioRound000000","index":0})",
        R"({"_id":"zel:ioRound000001","index":1,"name":"FINALS","nameParams":{"denominator":4}})",
        R"({"_id":"zel:ioRound000002","index":2})",
    };
    // Runs 0, 1, 2 along with the index written in each round.
    int order = 0;
    for (const char* r : rounds) {
      Json round = Json::parse(r);
      round["tournamentId"] = kTournamentId;
      round["stageId"] = "zel:ioStage0000001";
      round["groupId"] = "zel:ioGroup0000001";
      round["groupOrder"] = 0;
      round["order"] = order++;
      apply(change::ADD_ROUND, Json{{"round", round}});
    }
    // m1 is finished: p1 beat p3 by 7 to 3, and winner 0 is the position of the side in entries,
    // not an id. m2 is open and has no result fields.
    p->writer.addMatches(kTournamentId, "zel:ioStage0000001", "zel:ioGroup0000001", "zel:ioRound000000", 0,
                         Json::parse(R"([
      {"_id":"m1","entries":["p1","p3"],"entryIds":["p1","p3"],"state":"played","encounters":[[[7,3]]],
       "points":[2,0],"winner":0,"draw":false,"startTime":"2025-10-09T09:00:00.000Z",
       "endTime":"2025-10-09T09:12:00.000Z","adminConfirmation":true,"confirmations":[["p1"]]},
      {"_id":"m2","entries":["p2","p4"],"entryIds":["p2","p4"],"state":"open","encounters":[]}])"));
    // The 1 is the round's order and has to agree with the value given to zel:ioRound000001 above.
    // The third round gets no matches.
    p->writer.addMatches(kTournamentId, "zel:ioStage0000001", "zel:ioGroup0000001", "zel:ioRound000001", 1,
                         Json::parse(R"([{"_id":"m3","entries":["p1","p2"],"entryIds":["p1","p2"],
       "state":"open","encounters":[]}])"));
    // Three courts, but only c1 and c2 are assigned to the cup below, so c3 stands for a court
    // without an assignment.
    p->writer.addCourts(Json::parse(R"([{"_id":"c1","number":1,"name":"1"},{"_id":"c2","number":2,"name":"Centre"},
       {"_id":"c3","number":3,"name":"3"}])"));
    p->writer.saveCourtAssignments(Json::parse(R"([
      {"_id":"c1_zel:ioCup000000001","tournamentId":"zel:ioCup000000001","courtId":"c1","active":true,
       "disciplineIds":["zel:ioDisc00000001"],"groupIds":["zel:ioGroup0000001"]},
      {"_id":"c2_zel:ioCup000000001","tournamentId":"zel:ioCup000000001","courtId":"c2","active":true,
       "disciplineIds":["zel:ioDisc00000001"],"groupIds":["zel:ioGroup0000001"]}])"));
    // m1 is still on court 1 (announced), m2 only planned on court 2.
    apply(change::ADD_ACTIVE_MATCHES, Json::parse(R"({"activeMatches":[
      {"courtId":"c1","matchId":"m1","tournamentId":"zel:ioCup000000001","stageId":"zel:ioStage0000001",
       "groupId":"zel:ioGroup0000001","entryIds":["p1","p3"],"announced":true},
      {"courtId":"c2","matchId":"m2","tournamentId":"zel:ioCup000000001","stageId":"zel:ioStage0000001",
       "groupId":"zel:ioGroup0000001","entryIds":["p2","p4"],"announced":false}]})"));
    p->writer.reannounce("p3", "m1");
    Json row = Json::parse(R"({"_id":"zel:ioGroup0000001_p1","groupId":"zel:ioGroup0000001","entryId":"p1",
      "order":0,"matches":1,"points":3})");
    // The hash has to come last, after the row has all its fields, because updateStandings
    // compares rows by it.
    RecordHasher::assignHash(row);
    // Only p1 gets a row here although the group has four entries; a test that needs the full
    // table has to recalculate first.
    p->writer.updateStandings("zel:ioGroup0000001", Json::array({row}));
  }
};

}  // namespace zel::iotest
