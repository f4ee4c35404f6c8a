/*
 * Builds the input of calculateGroupStandings in memory, without a store or a change handler. The
 * constructor of GroupBuilder fills in the group, its stage and one assignment per entry; a test
 * then adds a round, adds matches to it and asks for the rows, which are computed from the
 * collected input. Matches go to the round added last, so a round must exist before the first
 * match. The input is public, and a test can alter it between these steps.
 */
#pragma once
// A small builder of one group's records for standings tests.
#include <string>
#include <vector>

#include "standings/calculator.hpp"
#include "util/json.hpp"

namespace zel::standings::test {

inline Json matchConfig(int numPoints, int numSets, bool quick = false, bool draw = false) {
  return Json{{"name", "match"},    {"draw", draw},      {"numPoints", numPoints},
              {"numSets", numSets}, {"twoAhead", false}, {"quickEntry", quick}};
}

// Two points for a win, one for a draw, and a single match configuration of one set to 7. Byes and
// close matches are not rated unless a test changes these values.
inline Json defaultOptions() {
  return Json{{"pointsForWin", 2},
              {"pointsForDraw", 1},
              {"byeRating", false},
              {"useCloseMatchRating", false},
              {"closeMatchDifference", 1},
              {"closeMatchPointsWin", 0},
              {"closeMatchPointsLoose", 0},
              {"hasMatchConfiguration", false},
              {"matchConfigurations", Json::array({matchConfig(7, 1)})}};
}

// Keeps the order of the ids and marks each column as visible and sorted by.
inline Json sortedColumns(const std::vector<std::string>& ids) {
  Json columns = Json::array();
  for (const auto& id : ids) columns.push_back(Json{{"_id", id}, {"visible", true}, {"sort", true}});
  return columns;
}

class GroupBuilder {
 public:
  GroupBuilder(const std::string& mode, const std::vector<std::string>& entries, Json options = defaultOptions(),
               bool elimination = false) {
    // The options are moved into the input first, and the stage below copies them from there,
    // since the parameter is empty of meaning after the move. The two are separate copies: a later
    // change to in.options does not reach in.stage.
    in.tournamentId = "t";
    in.mode = mode;
    in.eliminationMode = elimination;
    in.options = std::move(options);
    in.group = Json{{"_id", "g"}, {"tournamentId", "t"}, {"disciplineIds", {"d"}}, {"stageId", "s"}, {"order", 0}};
    in.stage = Json{{"_id", "s"},
                    {"tournamentId", "t"},
                    {"disciplineIds", {"d"}},
                    {"order", 0},
                    {"tournamentMode", mode},
                    {"options", in.options},
                    {"standingsConfig",
                     {{"columns", sortedColumns({"points", "bh1"})},
                      {"direction", "rtl"},
                      {"hidePaused", false},
                      {"hideRemoved", true}}}};
    // The order counts from 1 and the draw order from 0: the first entry gets 1 and 0, the second
    // 2 and 1.
    int order = 1;
    for (const auto& e : entries) {
      in.assignments.push_back(Json{{"_id", e + "-d-s"},
                                    {"entryId", e},
                                    {"playerIds", {e}},
                                    {"tournamentId", "t"},
                                    {"disciplineId", "d"},
                                    {"stageId", "s"},
                                    {"groupId", "g"},
                                    {"order", order},
                                    {"entryMeta", Json::object()},
                                    {"drawOrder", order - 1}});
      ++order;
    }
  }

  // Adds a round and gives its id.
  std::string round() {
    // The index is the number of rounds so far, giving r0, r1 and so on. matchOrder_ grows with
    // the rounds, so that it holds one counter for each.
    const int index = static_cast<int>(in.rounds.size());
    std::string id = "r" + std::to_string(index);
    in.rounds.push_back(Json{{"_id", id}, {"groupId", "g"}, {"order", index}, {"index", index}});
    matchOrder_.push_back(0);
    return id;
  }

  // A played match in the last round; sides are JSON (an id or a player list).
  Json& played(Json a, Json b, Json encounters, Json points = nullptr) {
    Json m = base(Json::array({std::move(a), std::move(b)}), "played");
    m["encounters"] = std::move(encounters);
    // Without points the key is left out of the match, which is not the same as a key holding
    // null.
    if (!points.is_null()) m["points"] = std::move(points);
    in.matches.push_back(std::move(m));
    // The reference lets a test add fields to the stored match. Use it before the next match is
    // added, as growing the list may move its elements.
    return in.matches.back();
  }
  // A played match won by the first side 7:3 with points [1, 0].
  Json& win(Json a, Json b) {
    return played(std::move(a), std::move(b), Json::parse("[[[7,3]]]"), Json::array({1, 0}));
  }
  // A bye has one entry in its list and neither encounters nor points.
  Json& bye(Json a) {
    in.matches.push_back(base(Json::array({std::move(a)}), "bye"));
    return in.matches.back();
  }
  Json& open(Json a, Json b) {
    in.matches.push_back(base(Json::array({std::move(a), std::move(b)}), "open"));
    return in.matches.back();
  }
  Json& skipped(Json a, Json b) {
    in.matches.push_back(base(Json::array({std::move(a), std::move(b)}), "skipped"));
    return in.matches.back();
  }

  std::vector<Json> rows() const { return calculateGroupStandings(in); }

  // The row of an entry.
  static const Json& row(const std::vector<Json>& rows, const std::string& entryId) {
    // The result refers into the given rows, so these must outlive it. An entry without a row
    // gives a shared null value, which stays valid after the call.
    for (const auto& r : rows)
      if (r["entryId"] == entryId) return r;
    static const Json none;
    return none;
  }

  GroupStandingsInput in;

 private:
  Json base(Json entries, const char* state) {
    // Needs at least one round; with none the index would be -1. Ids count through all matches
    // (m0, m1, ...), while the order starts again at 0 in each round.
    const int round = static_cast<int>(in.rounds.size()) - 1;
    Json m = {{"_id", "m" + std::to_string(in.matches.size())},
              {"tournamentId", "t"},
              {"stageId", "s"},
              {"groupId", "g"},
              {"roundId", in.rounds[round]["_id"]},
              {"roundOrder", round},
              {"order", matchOrder_[round]++},
              {"entries", std::move(entries)},
              {"state", state}};
    return m;
  }
  std::vector<int> matchOrder_;
};

}  // namespace zel::standings::test
