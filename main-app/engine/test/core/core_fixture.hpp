/*
 * Builds JSON records and sends changes through applyChangeToStore, so seeded data takes the same
 * path as other changes. The seeded ids are the defaults of the match builder, whose records
 * therefore fit a seeded store without further arguments. The record builders only return JSON;
 * putting it into a store is left to the caller.
 */
#pragma once
// Small builders for core tests: a store holding tournament "t1" with one
// discipline "d1", stage "s1", group "g1" and round "r1".
#include <string>
#include <vector>

#include "core/changes.hpp"
#include "core/repos.hpp"
#include "util/json.hpp"

namespace zel::test {

inline Json J(const char* text) { return Json::parse(text); }

inline Json player(const std::string& id, const std::string& first = "F", const std::string& last = "L") {
  Json e = Json::object();
  e["_id"] = id;
  e["type"] = "player";
  e["firstName"] = first;
  e["lastName"] = last;
  return e;
}

// An empty player id becomes null and keeps its place: "p1" and "" give ["p1",null]. No players
// give an empty list, not a missing field.
inline Json team(const std::vector<std::string>& players, const std::string& id) {
  Json e = Json::object();
  e["_id"] = id;
  e["type"] = "team";
  e["players"] = Json::array();
  for (const auto& p : players) e["players"].push_back(p.empty() ? Json() : Json(p));
  return e;
}

inline Json mk(const char* type, Json payload) { return makeChange(type, std::move(payload)); }

// Takes the payload by value and moves it on into the change, so a caller can pass a temporary
// without a further copy.
inline void apply(TournamentRepos& store, const char* type, Json payload) {
  applyChangeToStore(store, mk(type, std::move(payload)));
}

// Each side goes into both entries and entryIds, in the same order. Without sides both are empty
// lists, since they are created before the loop. roundOrder stays 0 in every match; a test that
// needs another value must set it afterwards.
inline Json match(const std::string& id, const std::vector<std::string>& sides, int order = 0,
                  const std::string& round = "r1", const std::string& group = "g1", const std::string& stage = "s1") {
  Json m = Json::object();
  m["_id"] = id;
  m["tournamentId"] = "t1";
  m["stageId"] = stage;
  m["groupId"] = group;
  m["roundId"] = round;
  m["roundOrder"] = 0;
  m["order"] = order;
  m["entries"] = Json::array();
  m["entryIds"] = Json::array();
  for (const auto& s : sides) {
    m["entries"].push_back(s);
    m["entryIds"].push_back(s);
  }
  m["state"] = "open";
  m["encounters"] = Json::array();
  return m;
}

// Every record of the store in its order (with the tournament record): equal
// texts mean equal content, order included.
inline std::string contentOf(TournamentRepos& store) {
  // A dash stands for a store without a tournament record, so that its text still differs from one
  // that has it.
  std::string out = store.tournament() ? store.tournament()->dump() : "-";
  for (Collection* c : store.collections())
    for (const Json* r : c->all()) out += c->name() + r->dump();
  return out;
}

// Tournament t1, discipline d1 (single), stage s1, group g1 (running), round r1.
inline void seed(TournamentRepos& store) {
  // Parents come before children, because each later record refers by id to ones added earlier.
  // Keep this order when adding steps.
  apply(
      store, change::ADD_TOURNAMENT,
      J(R"({"tournament":{"_id":"t1","sport":"table_soccer","name":"Cup","state":"planned","options":{"preRegistration":false}}})"));
  apply(
      store, change::ADD_DISCIPLINE,
      J(R"({"discipline":{"_id":"d1","tournamentId":"t1","order":0,"name":"Singles","shortName":"S","entryType":"single"}})"));
  // The stage lists d1 in disciplineIds, so it follows the discipline.
  apply(
      store, change::ADD_STAGE,
      J(R"({"stage":{"_id":"s1","tournamentId":"t1","disciplineIds":["d1"],"order":0,"state":"running","name":"Q","tournamentMode":"swiss","options":{}}})"));
  apply(
      store, change::ADD_GROUP,
      J(R"({"group":{"_id":"g1","tournamentId":"t1","disciplineIds":["d1"],"stageId":"s1","order":0,"name":"A","options":{},"state":"running"}})"));
  // The round comes last, as it names both stage s1 and group g1.
  apply(
      store, change::ADD_ROUND,
      J(R"({"round":{"_id":"r1","tournamentId":"t1","stageId":"s1","groupId":"g1","groupOrder":0,"order":0,"index":0}})"));
}

}  // namespace zel::test
