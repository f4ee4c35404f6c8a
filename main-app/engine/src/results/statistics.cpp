/*
 * Computes progress counts, average durations and expected end times for a tournament, its stages,
 * groups and rounds. Flat record lists are first indexed by owner and sorted, then walked from
 * stage down to match. Counts and durations flow back up: each level adds its finished totals to
 * the next one and emits its own JSON record. Matches add up across groups, while rounds are
 * counted by position within a stage, because its groups share those positions.
 */
#include "results/statistics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "core/record.hpp"
#include "util/limits.hpp"

namespace zel::results {

namespace {

// ---- small record readers --------------------------------------------------

std::string statText(const Json& record, const char* name) {
  const Json& v = fieldValue(record, name);
  return v.is_string() ? v.get<std::string>() : std::string();
}

// Lists and objects count as true even when empty; 0, empty text and null count as false.
bool statTruthy(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string()) return !v.get_ref<const std::string&>().empty();
  return !v.is_null();
}

// ---- accumulation ------------------------------------------------------------

struct Mean {
  // Keeps sum and count apart so that merged means weigh each value equally. Durations 10 and 20
  // in one round and 60 in another merge to 90 / 3 = 30, not to the mean of 15 and 60.
  double sum = 0;
  long long count = 0;
  void add(double v) {
    sum += v;
    ++count;
  }
  void add(const Mean& other) {
    sum += other.sum;
    count += other.count;
  }
  // Zero when nothing was added, which avoids a division by zero and which putExpectedEnd takes as
  // having no estimate.
  double value() const { return count ? sum / static_cast<double>(count) : 0; }
};

Json statNumber(double v) {
  if (std::floor(v) == v && std::fabs(v) < 9007199254740992.0) return Json(static_cast<std::int64_t>(v));
  return Json(v);
}

// Extrapolates as if the open matches were played one after another: with now 1000, 4 of 10
// finished and an average of 50, the end is 1000 + 6 * 50 = 1300. The key is left out when nothing
// is finished yet, everything is finished or the average is zero.
void putExpectedEnd(Json& out, long long total, long long finished, double average, std::int64_t now) {
  if (finished <= 0 || finished >= total || average == 0) return;
  const double end = static_cast<double>(now) + static_cast<double>(total - finished) * average;
  out["expectedEndTime"] = isoTime(static_cast<std::int64_t>(std::trunc(end)));
}

struct RoundStats {
  Json record;
  long long numMatches = 0, finished = 0;
  bool isFinished = false;
  Mean matchDurations;
  std::optional<double> duration;  // latest end - earliest start of its timed matches
};

struct GroupStats {
  // Held here until the stage's round positions are counted, then moved into the stage's output.
  Json record;
  long long numMatches = 0, finished = 0, left = 0;
  // numRounds may come from the plan and then differ from the size of roundFinished, which has one
  // element per stored round.
  long long numRounds = 0, roundsFinished = 0;
  Mean matchDurations, roundDurations;
  std::vector<bool> roundFinished;  // by position
};

// Group options win over stage options key by key. The merge is shallow: a nested value of the
// group replaces the stage's value as a whole.
Json mergedOptions(const Json& stage, const Json& group) {
  Json options = fieldValue(stage, "options").is_object() ? fieldValue(stage, "options") : Json::object();
  const Json& own = fieldValue(group, "options");
  if (own.is_object())
    for (auto it = own.begin(); it != own.end(); ++it) options[it.key()] = it.value();
  return options;
}

double orderOf(const Json& record) {
  const Json& v = fieldValue(record, "order");
  return v.is_number() ? v.get<double>() : 0;
}

}  // namespace

// The caller supplies the current time, used just for the expected ends, so equal input and time
// give equal output.
Json computeStatistics(const StatisticsInput& input, std::int64_t now) {
  // Index the records by owner, keeping their given order.
  std::map<std::string, std::vector<const Json*>> groupsByStage, roundsByGroup, matchesByRound;
  // The indexes hold pointers into the input lists, which stay unchanged during the call, so no
  // record is copied.
  for (const Json& g : input.groups) groupsByStage[statText(g, "stageId")].push_back(&g);
  for (const Json& r : input.rounds) roundsByGroup[statText(r, "groupId")].push_back(&r);
  for (const Json& m : input.matches) matchesByRound[statText(m, "roundId")].push_back(&m);
  // The sorts are stable, so records with equal or missing order keep their given sequence.
  for (auto& [id, list] : groupsByStage)
    std::stable_sort(list.begin(), list.end(), [](const Json* a, const Json* b) { return orderOf(*a) < orderOf(*b); });
  for (auto& [id, list] : roundsByGroup)
    std::stable_sort(list.begin(), list.end(), [](const Json* a, const Json* b) {
      const Json& ia = fieldValue(*a, "index");
      const Json& ib = fieldValue(*b, "index");
      return (ia.is_number() ? ia.get<double>() : 0) < (ib.is_number() ? ib.get<double>() : 0);
    });
  for (auto& [id, list] : matchesByRound)
    std::stable_sort(list.begin(), list.end(), [](const Json* a, const Json* b) { return orderOf(*a) < orderOf(*b); });

  Json out = Json::object();
  out["tournamentId"] = input.tournamentId;
  long long tStages = 0, tStagesFinished = 0, tGroups = 0, tGroupsFinished = 0, tRounds = 0, tRoundsFinished = 0,
            tMatches = 0, tMatchesFinished = 0, tMatchesLeft = 0;
  Mean tMatchDurations, tRoundDurations;
  Json stagesOut = Json::array();

  for (const Json& stage : input.stages) {
    const std::string stageId = statText(stage, "_id");
    long long sGroupsFinished = 0, sRounds = 0, sMatches = 0, sMatchesFinished = 0, sMatchesLeft = 0;
    Mean sMatchDurations, sRoundDurations;
    std::vector<GroupStats> groups;

    // Indexing the map with an unknown id yields an empty list, so a stage without groups is still
    // reported, with zero counts.
    for (const Json* groupPtr : groupsByStage[stageId]) {
      const Json& group = *groupPtr;
      const std::string groupId = statText(group, "_id");
      const Json options = mergedOptions(stage, group);
      std::string mode = statText(group, "tournamentMode");
      // The group's own mode takes precedence; the stage's mode fills in when the group names
      // none.
      if (mode.empty()) mode = statText(stage, "tournamentMode");
      const bool preDraw = statTruthy(fieldValue(options, "preDrawMatches"));
      // -1 means that the stored matches are counted; 0 is a real expectation, which is why the
      // test below is for >= 0.
      long long expectedPerRound = -1;
      if (preDraw) {
        auto it = input.activeEntries.find(groupId);
        const long long entries = it == input.activeEntries.end() ? 0 : it->second;
        long long perTeam = 1;
        const Json& n = fieldValue(options, "numPlayersPerTeam");
        if (n.is_number() && n.get<double>() >= 1) {
          // The range is checked before the cast and the division. A missing, non-numeric or
          // smaller value never gets here and leaves a team size of 1.
          limits::checkNumberRange("numPlayersPerTeam", n, 1, limits::kMaxTeamSize);
          perTeam = static_cast<long long>(n.get<double>());
        }
        // In these two modes the entries are single players who are put into teams: 16 entries
        // with teams of 2 make 16 / 4 = 4 matches. In other modes each entry is a side, giving 8.
        // Integer division leaves out the entries that rest.
        expectedPerRound = (mode == "monster_dyp" || mode == "whist") ? entries / (2 * perTeam) : entries / 2;
      }

      GroupStats gs;
      Json roundsOut = Json::array();
      for (const Json* roundPtr : roundsByGroup[groupId]) {
        const Json& round = *roundPtr;
        RoundStats rs;
        std::optional<std::int64_t> earliestStart, latestEnd;
        for (const Json* matchPtr : matchesByRound[statText(round, "_id")]) {
          const Json& match = *matchPtr;
          const std::string state = statText(match, "state");
          // Skipped before counting, so these matches affect neither the totals nor the averages.
          if (state == "bye" || state == "skipped") continue;
          ++rs.numMatches;
          if (state != "played") continue;
          ++rs.finished;
          std::int64_t start, end;
          auto s = parseIsoTime(statText(match, "startTime"));
          auto e = parseIsoTime(statText(match, "endTime"));
          // The match already counts as finished at this point; without usable times it is just
          // absent from the durations.
          if (!s || !e) continue;
          start = *s;
          end = *e;
          if (end < start) continue;  // clocks that disagree: no usable duration
          rs.matchDurations.add(static_cast<double>(end - start));
          // The round's span runs from the first start to the last end. Matches at 0 to 10 and 5
          // to 20 give a round duration of 20, while the match durations add up to 25.
          earliestStart = earliestStart ? std::min(*earliestStart, start) : start;
          latestEnd = latestEnd ? std::max(*latestEnd, end) : end;
        }
        // Replaces the number of stored matches, so a partly filled round stays open: with 4
        // expected and 3 stored and played, one match is left.
        if (expectedPerRound >= 0) rs.numMatches = expectedPerRound;
        // Clamped, since more matches can be finished than were expected.
        const long long left = std::max(0LL, rs.numMatches - rs.finished);
        // A round without countable matches has nothing left and is therefore finished.
        rs.isFinished = left == 0;
        // Both ends are set together above, so a present start implies a present end.
        if (earliestStart && *latestEnd >= *earliestStart)
          rs.duration = static_cast<double>(*latestEnd - *earliestStart);

        Json r = Json::object();
        r["roundId"] = statText(round, "_id");
        if (fieldValue(round, "name").is_string()) r["name"] = fieldValue(round, "name");
        if (!fieldValue(round, "nameParams").is_null()) r["nameParams"] = fieldValue(round, "nameParams");
        r["index"] = fieldValue(round, "index").is_number() ? fieldValue(round, "index") : Json(0);
        r["numMatches"] = rs.numMatches;
        r["numMatchesFinished"] = rs.finished;
        r["numMatchesLeft"] = left;
        r["averageMatchDuration"] = statNumber(rs.matchDurations.value());
        putExpectedEnd(r, rs.numMatches, rs.finished, rs.matchDurations.value(), now);
        r["duration"] = statNumber(rs.duration.value_or(0));
        roundsOut.push_back(std::move(r));

        gs.numMatches += rs.numMatches;
        gs.finished += rs.finished;
        gs.left += left;
        gs.matchDurations.add(rs.matchDurations);
        // Durations of open rounds are held back, because their span can still grow and would
        // distort the average.
        if (rs.isFinished) {
          ++gs.roundsFinished;
          if (rs.duration) gs.roundDurations.add(*rs.duration);
        }
        // Added for each round in sorted order, so the element's place is the round position used
        // by the stage loop below.
        gs.roundFinished.push_back(rs.isFinished);
      }
      gs.numRounds = static_cast<long long>(roundsByGroup[groupId].size());
      const Json& planned = fieldValue(options, "numRoundsPlanned");
      if (preDraw && planned.is_number() && planned.get<double>() > 0) {
        // The stage's round positions are counted one by one below.
        limits::checkNumberRange("numRoundsPlanned", planned, -limits::kMaxRounds, limits::kMaxRounds);
        gs.numRounds = static_cast<long long>(planned.get<double>());
      }

      Json g = Json::object();
      g["groupId"] = groupId;
      std::string name = statText(group, "name");
      // The order counts from zero, so a nameless group with order 0 becomes "Group 1".
      if (name.empty()) name = "Group " + std::to_string(static_cast<long long>(orderOf(group)) + 1);
      g["name"] = name;
      g["numMatches"] = gs.numMatches;
      g["numMatchesFinished"] = gs.finished;
      g["numMatchesLeft"] = gs.left;
      g["numRounds"] = gs.numRounds;
      g["numRoundsFinished"] = gs.roundsFinished;
      // Clamped, because a plan may name fewer rounds than are already finished.
      g["numRoundsLeft"] = std::max(0LL, gs.numRounds - gs.roundsFinished);
      g["averageMatchDuration"] = statNumber(gs.matchDurations.value());
      g["averageRoundDuration"] = statNumber(gs.roundDurations.value());
      putExpectedEnd(g, gs.numMatches, gs.finished, gs.matchDurations.value(), now);
      g["rounds"] = std::move(roundsOut);
      gs.record = std::move(g);

      // gs.left sums the clamped values of the rounds, so surplus matches in one round cannot hide
      // open ones in another.
      if (gs.left == 0) ++sGroupsFinished;
      // Groups run through their round positions side by side, so the longest one sets the stage's
      // number: groups with 3 and 5 rounds make 5, not 8.
      sRounds = std::max(sRounds, gs.numRounds);
      sMatches += gs.numMatches;
      sMatchesFinished += gs.finished;
      sMatchesLeft += gs.left;
      sMatchDurations.add(gs.matchDurations);
      sRoundDurations.add(gs.roundDurations);
      groups.push_back(std::move(gs));
    }

    // A round position of the stage is finished when every group that has
    // that many rounds has finished its round there.
    long long sRoundsFinished = 0;
    // If one group has finished rounds 0 and 1 of 3 and another just round 0 of 2, position 0
    // alone is finished.
    for (long long i = 0; i < sRounds; ++i) {
      bool finished = true;
      for (const auto& gs : groups) {
        // A shorter group does not hold back positions it does not have.
        if (gs.numRounds <= i) continue;
        // A planned round with no stored record yet counts as unfinished; the size test also keeps
        // the index within the vector.
        if (static_cast<long long>(gs.roundFinished.size()) <= i || !gs.roundFinished[i]) finished = false;
      }
      if (finished) ++sRoundsFinished;
    }

    Json s = Json::object();
    s["stageId"] = stageId;
    s["name"] = fieldValue(stage, "name").is_string() ? fieldValue(stage, "name") : Json("");
    s["numGroups"] = static_cast<long long>(groups.size());
    s["numGroupsFinished"] = sGroupsFinished;
    s["numGroupsLeft"] = static_cast<long long>(groups.size()) - sGroupsFinished;
    s["numRounds"] = sRounds;
    s["numRoundsFinished"] = sRoundsFinished;
    s["numRoundsLeft"] = sRounds - sRoundsFinished;
    s["numMatches"] = sMatches;
    s["numMatchesFinished"] = sMatchesFinished;
    s["numMatchesLeft"] = sMatchesLeft;
    s["averageMatchDuration"] = statNumber(sMatchDurations.value());
    s["averageRoundDuration"] = statNumber(sRoundDurations.value());
    putExpectedEnd(s, sMatches, sMatchesFinished, sMatchDurations.value(), now);
    Json groupsOut = Json::array();
    // Moves the records out, so they must not be read afterwards; the vector keeps its size, which
    // the tournament totals still use.
    for (auto& gs : groups) groupsOut.push_back(std::move(gs.record));
    s["groups"] = std::move(groupsOut);
    Json disciplines = Json::array();
    for (const Json& id :
         fieldValue(stage, "disciplineIds").is_array() ? fieldValue(stage, "disciplineIds") : Json::array()) {
      // Output follows the order of the stage's ids. The first record with the id is taken, and an
      // id without a record is left out.
      for (const Json& d : input.disciplines) {
        if (fieldValue(d, "_id") != id) continue;
        disciplines.push_back(
            Json{{"_id", fieldValue(d, "_id")},
                 {"name", fieldValue(d, "name").is_string() ? fieldValue(d, "name") : Json("")},
                 {"shortName", fieldValue(d, "shortName").is_string() ? fieldValue(d, "shortName") : Json("")}});
        break;
      }
    }
    s["disciplines"] = std::move(disciplines);
    stagesOut.push_back(std::move(s));

    ++tStages;
    // Depends on open matches alone, so a stage without matches counts as finished.
    if (sMatchesLeft == 0) ++tStagesFinished;
    tGroups += static_cast<long long>(groups.size());
    tGroupsFinished += sGroupsFinished;
    // Stages add up their rounds, unlike groups within a stage: stages of 5 and 3 rounds make 8.
    tRounds += sRounds;
    tRoundsFinished += sRoundsFinished;
    tMatches += sMatches;
    tMatchesFinished += sMatchesFinished;
    tMatchesLeft += sMatchesLeft;
    // Merging sums and counts makes the tournament average weigh each timed match equally,
    // whatever its stage.
    tMatchDurations.add(sMatchDurations);
    tRoundDurations.add(sRoundDurations);
  }

  out["numStages"] = tStages;
  out["numStagesFinished"] = tStagesFinished;
  out["numStagesLeft"] = tStages - tStagesFinished;
  out["numGroups"] = tGroups;
  out["numGroupsFinished"] = tGroupsFinished;
  out["numGroupsLeft"] = tGroups - tGroupsFinished;
  out["numRounds"] = tRounds;
  out["numRoundsFinished"] = tRoundsFinished;
  out["numRoundsLeft"] = tRounds - tRoundsFinished;
  out["numMatches"] = tMatches;
  out["numMatchesFinished"] = tMatchesFinished;
  out["numMatchesLeft"] = tMatchesLeft;
  out["averageMatchDuration"] = statNumber(tMatchDurations.value());
  out["averageRoundDuration"] = statNumber(tRoundDurations.value());
  // Uses the average over all stages, so this end is estimated separately and need not equal the
  // latest end among the stages.
  putExpectedEnd(out, tMatches, tMatchesFinished, tMatchDurations.value(), now);
  out["stages"] = std::move(stagesOut);
  return out;
}

}  // namespace zel::results
