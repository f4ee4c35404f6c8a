#include "results/statistics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "bridge/registry.hpp"

namespace zel::results {

namespace {

// ---- small record readers --------------------------------------------------

const Json& emptyJson() {
  static const Json empty;
  return empty;
}

const Json& fieldOf(const Json& record, const char* name) {
  if (!record.is_object()) return emptyJson();
  auto it = record.find(name);
  return it == record.end() ? emptyJson() : *it;
}

std::string textOf(const Json& record, const char* name) {
  const Json& v = fieldOf(record, name);
  return v.is_string() ? v.get<std::string>() : std::string();
}

bool truthy(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string()) return !v.get_ref<const std::string&>().empty();
  return !v.is_null();
}

// ---- times -----------------------------------------------------------------

std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

std::string isoTime(std::int64_t ms) {
  std::int64_t days = ms / 86400000;
  std::int64_t rest = ms % 86400000;
  if (rest < 0) {
    rest += 86400000;
    --days;
  }
  std::int64_t y;
  unsigned m, d;
  civilFromDays(days, y, m, d);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(y), m, d,
                static_cast<int>(rest / 3600000), static_cast<int>(rest / 60000 % 60),
                static_cast<int>(rest / 1000 % 60), static_cast<int>(rest % 1000));
  return buffer;
}

// Reads "YYYY-MM-DDTHH:MM[:SS[.sss]][Z|+HH:MM|-HH:MM]" (no zone = UTC).
std::optional<std::int64_t> parseIsoTime(const std::string& s) {
  auto digits = [&](std::size_t pos, std::size_t count, int& out) {
    if (pos + count > s.size()) return false;
    out = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  };
  int year, month, day, hour = 0, minute = 0, second = 0, millis = 0;
  if (!digits(0, 4, year) || s.size() < 10 || s[4] != '-' || !digits(5, 2, month) || s[7] != '-' || !digits(8, 2, day))
    return std::nullopt;
  std::size_t pos = 10;
  if (pos < s.size() && (s[pos] == 'T' || s[pos] == ' ')) {
    if (!digits(pos + 1, 2, hour) || pos + 3 >= s.size() || s[pos + 3] != ':' || !digits(pos + 4, 2, minute))
      return std::nullopt;
    pos += 6;
    if (pos < s.size() && s[pos] == ':') {
      if (!digits(pos + 1, 2, second)) return std::nullopt;
      pos += 3;
      if (pos < s.size() && s[pos] == '.') {
        std::size_t start = ++pos;
        int scale = 100;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
          millis += (s[pos] - '0') * scale;
          scale /= 10;
          ++pos;
        }
        if (pos == start) return std::nullopt;
      }
    }
  }
  std::int64_t offsetMinutes = 0;
  if (pos < s.size()) {
    if (s[pos] == 'Z' && pos + 1 == s.size()) {
      ++pos;
    } else if ((s[pos] == '+' || s[pos] == '-') && pos + 6 == s.size() && s[pos + 3] == ':') {
      int oh, om;
      if (!digits(pos + 1, 2, oh) || !digits(pos + 4, 2, om)) return std::nullopt;
      offsetMinutes = (s[pos] == '-' ? -1 : 1) * (oh * 60 + om);
      pos += 6;
    } else {
      return std::nullopt;
    }
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 24 || minute > 59 || second > 59) return std::nullopt;
  std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return days * 86400000 + hour * 3600000LL + minute * 60000LL + second * 1000LL + millis - offsetMinutes * 60000;
}

// ---- accumulation ------------------------------------------------------------

struct Mean {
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
  double value() const { return count ? sum / static_cast<double>(count) : 0; }
};

Json numberJson(double v) {
  if (std::floor(v) == v && std::fabs(v) < 9007199254740992.0) return Json(static_cast<std::int64_t>(v));
  return Json(v);
}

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
  Json record;
  long long numMatches = 0, finished = 0, left = 0;
  long long numRounds = 0, roundsFinished = 0;
  Mean matchDurations, roundDurations;
  std::vector<bool> roundFinished;  // by position
};

Json mergedOptions(const Json& stage, const Json& group) {
  Json options = fieldOf(stage, "options").is_object() ? fieldOf(stage, "options") : Json::object();
  const Json& own = fieldOf(group, "options");
  if (own.is_object())
    for (auto it = own.begin(); it != own.end(); ++it) options[it.key()] = it.value();
  return options;
}

double orderOf(const Json& record) {
  const Json& v = fieldOf(record, "order");
  return v.is_number() ? v.get<double>() : 0;
}

}  // namespace

Json computeStatistics(const StatisticsInput& input, std::int64_t now) {
  // Index the records by owner, keeping their given order.
  std::map<std::string, std::vector<const Json*>> groupsByStage, roundsByGroup, matchesByRound;
  for (const Json& g : input.groups) groupsByStage[textOf(g, "stageId")].push_back(&g);
  for (const Json& r : input.rounds) roundsByGroup[textOf(r, "groupId")].push_back(&r);
  for (const Json& m : input.matches) matchesByRound[textOf(m, "roundId")].push_back(&m);
  for (auto& [id, list] : groupsByStage)
    std::stable_sort(list.begin(), list.end(), [](const Json* a, const Json* b) { return orderOf(*a) < orderOf(*b); });
  for (auto& [id, list] : roundsByGroup)
    std::stable_sort(list.begin(), list.end(), [](const Json* a, const Json* b) {
      const Json& ia = fieldOf(*a, "index");
      const Json& ib = fieldOf(*b, "index");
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
    const std::string stageId = textOf(stage, "_id");
    long long sGroupsFinished = 0, sRounds = 0, sMatches = 0, sMatchesFinished = 0, sMatchesLeft = 0;
    Mean sMatchDurations, sRoundDurations;
    std::vector<GroupStats> groups;

    for (const Json* groupPtr : groupsByStage[stageId]) {
      const Json& group = *groupPtr;
      const std::string groupId = textOf(group, "_id");
      const Json options = mergedOptions(stage, group);
      std::string mode = textOf(group, "tournamentMode");
      if (mode.empty()) mode = textOf(stage, "tournamentMode");
      const bool preDraw = truthy(fieldOf(options, "preDrawMatches"));
      long long expectedPerRound = -1;
      if (preDraw) {
        auto it = input.activeEntries.find(groupId);
        const long long entries = it == input.activeEntries.end() ? 0 : it->second;
        long long perTeam = 1;
        const Json& n = fieldOf(options, "numPlayersPerTeam");
        if (n.is_number() && n.get<double>() >= 1) perTeam = static_cast<long long>(n.get<double>());
        expectedPerRound = (mode == "monster_dyp" || mode == "whist") ? entries / (2 * perTeam) : entries / 2;
      }

      GroupStats gs;
      Json roundsOut = Json::array();
      for (const Json* roundPtr : roundsByGroup[groupId]) {
        const Json& round = *roundPtr;
        RoundStats rs;
        std::optional<std::int64_t> earliestStart, latestEnd;
        for (const Json* matchPtr : matchesByRound[textOf(round, "_id")]) {
          const Json& match = *matchPtr;
          const std::string state = textOf(match, "state");
          if (state == "bye" || state == "skipped") continue;
          ++rs.numMatches;
          if (state != "played") continue;
          ++rs.finished;
          std::int64_t start, end;
          auto s = parseIsoTime(textOf(match, "startTime"));
          auto e = parseIsoTime(textOf(match, "endTime"));
          if (!s || !e) continue;
          start = *s;
          end = *e;
          if (end < start) continue;  // clocks that disagree: no usable duration
          rs.matchDurations.add(static_cast<double>(end - start));
          earliestStart = earliestStart ? std::min(*earliestStart, start) : start;
          latestEnd = latestEnd ? std::max(*latestEnd, end) : end;
        }
        if (expectedPerRound >= 0) rs.numMatches = expectedPerRound;
        const long long left = std::max(0LL, rs.numMatches - rs.finished);
        rs.isFinished = left == 0;
        if (earliestStart && *latestEnd >= *earliestStart)
          rs.duration = static_cast<double>(*latestEnd - *earliestStart);

        Json r = Json::object();
        r["roundId"] = textOf(round, "_id");
        if (fieldOf(round, "name").is_string()) r["name"] = fieldOf(round, "name");
        if (!fieldOf(round, "nameParams").is_null()) r["nameParams"] = fieldOf(round, "nameParams");
        r["index"] = fieldOf(round, "index").is_number() ? fieldOf(round, "index") : Json(0);
        r["numMatches"] = rs.numMatches;
        r["numMatchesFinished"] = rs.finished;
        r["numMatchesLeft"] = left;
        r["averageMatchDuration"] = numberJson(rs.matchDurations.value());
        putExpectedEnd(r, rs.numMatches, rs.finished, rs.matchDurations.value(), now);
        r["duration"] = numberJson(rs.duration.value_or(0));
        roundsOut.push_back(std::move(r));

        gs.numMatches += rs.numMatches;
        gs.finished += rs.finished;
        gs.left += left;
        gs.matchDurations.add(rs.matchDurations);
        if (rs.isFinished) {
          ++gs.roundsFinished;
          if (rs.duration) gs.roundDurations.add(*rs.duration);
        }
        gs.roundFinished.push_back(rs.isFinished);
      }
      gs.numRounds = static_cast<long long>(roundsByGroup[groupId].size());
      const Json& planned = fieldOf(options, "numRoundsPlanned");
      if (preDraw && planned.is_number() && planned.get<double>() > 0)
        gs.numRounds = static_cast<long long>(planned.get<double>());

      Json g = Json::object();
      g["groupId"] = groupId;
      std::string name = textOf(group, "name");
      if (name.empty()) name = "Group " + std::to_string(static_cast<long long>(orderOf(group)) + 1);
      g["name"] = name;
      g["numMatches"] = gs.numMatches;
      g["numMatchesFinished"] = gs.finished;
      g["numMatchesLeft"] = gs.left;
      g["numRounds"] = gs.numRounds;
      g["numRoundsFinished"] = gs.roundsFinished;
      g["numRoundsLeft"] = std::max(0LL, gs.numRounds - gs.roundsFinished);
      g["averageMatchDuration"] = numberJson(gs.matchDurations.value());
      g["averageRoundDuration"] = numberJson(gs.roundDurations.value());
      putExpectedEnd(g, gs.numMatches, gs.finished, gs.matchDurations.value(), now);
      g["rounds"] = std::move(roundsOut);
      gs.record = std::move(g);

      if (gs.left == 0) ++sGroupsFinished;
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
    for (long long i = 0; i < sRounds; ++i) {
      bool finished = true;
      for (const auto& gs : groups) {
        if (gs.numRounds <= i) continue;
        if (static_cast<long long>(gs.roundFinished.size()) <= i || !gs.roundFinished[i]) finished = false;
      }
      if (finished) ++sRoundsFinished;
    }

    Json s = Json::object();
    s["stageId"] = stageId;
    s["name"] = fieldOf(stage, "name").is_string() ? fieldOf(stage, "name") : Json("");
    s["numGroups"] = static_cast<long long>(groups.size());
    s["numGroupsFinished"] = sGroupsFinished;
    s["numGroupsLeft"] = static_cast<long long>(groups.size()) - sGroupsFinished;
    s["numRounds"] = sRounds;
    s["numRoundsFinished"] = sRoundsFinished;
    s["numRoundsLeft"] = sRounds - sRoundsFinished;
    s["numMatches"] = sMatches;
    s["numMatchesFinished"] = sMatchesFinished;
    s["numMatchesLeft"] = sMatchesLeft;
    s["averageMatchDuration"] = numberJson(sMatchDurations.value());
    s["averageRoundDuration"] = numberJson(sRoundDurations.value());
    putExpectedEnd(s, sMatches, sMatchesFinished, sMatchDurations.value(), now);
    Json groupsOut = Json::array();
    for (auto& gs : groups) groupsOut.push_back(std::move(gs.record));
    s["groups"] = std::move(groupsOut);
    Json disciplines = Json::array();
    for (const Json& id :
         fieldOf(stage, "disciplineIds").is_array() ? fieldOf(stage, "disciplineIds") : Json::array()) {
      for (const Json& d : input.disciplines) {
        if (fieldOf(d, "_id") != id) continue;
        disciplines.push_back(
            Json{{"_id", fieldOf(d, "_id")},
                 {"name", fieldOf(d, "name").is_string() ? fieldOf(d, "name") : Json("")},
                 {"shortName", fieldOf(d, "shortName").is_string() ? fieldOf(d, "shortName") : Json("")}});
        break;
      }
    }
    s["disciplines"] = std::move(disciplines);
    stagesOut.push_back(std::move(s));

    ++tStages;
    if (sMatchesLeft == 0) ++tStagesFinished;
    tGroups += static_cast<long long>(groups.size());
    tGroupsFinished += sGroupsFinished;
    tRounds += sRounds;
    tRoundsFinished += sRoundsFinished;
    tMatches += sMatches;
    tMatchesFinished += sMatchesFinished;
    tMatchesLeft += sMatchesLeft;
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
  out["averageMatchDuration"] = numberJson(tMatchDurations.value());
  out["averageRoundDuration"] = numberJson(tRoundDurations.value());
  putExpectedEnd(out, tMatches, tMatchesFinished, tMatchDurations.value(), now);
  out["stages"] = std::move(stagesOut);
  return out;
}

// tournamentStatistics.compute {tournamentId, disciplines, stages, groups, rounds, matches,
// activeEntries: {groupId: count}, now} -> the snapshot. The facade gathers the records with the
// reader and passes the engine clock's now.
ZEL_COMMAND("tournamentStatistics.compute", [](const Json& args) -> Json {
  StatisticsInput in;
  in.tournamentId = textOf(args, "tournamentId");
  for (const char* name : {"disciplines", "stages", "groups", "rounds", "matches"}) {
    const Json& list = fieldOf(args, name);
    if (!list.is_array()) continue;
    if (std::string(name) == "disciplines") in.disciplines = list;
    if (std::string(name) == "stages") in.stages = list;
    if (std::string(name) == "groups") in.groups = list;
    if (std::string(name) == "rounds") in.rounds = list;
    if (std::string(name) == "matches") in.matches = list;
  }
  const Json& counts = fieldOf(args, "activeEntries");
  if (counts.is_object())
    for (auto it = counts.begin(); it != counts.end(); ++it)
      if (it.value().is_number()) in.activeEntries[it.key()] = it.value().get<int>();
  const Json& now = fieldOf(args, "now");
  return computeStatistics(in, now.is_number() ? static_cast<std::int64_t>(now.get<double>()) : 0);
});

}  // namespace zel::results
