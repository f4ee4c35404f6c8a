// Bridge commands of the draw building blocks the pages and displays use
// directly: the shared list helpers, the elimination bracket arithmetic and
// seeders, the round-robin table, the poule bracket and draw, the snake draw
// and the whist schedules.
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "bridge/command.hpp"
#include "bridge/registry.hpp"
#include "modes/elimination.hpp"
#include "modes/list_helpers.hpp"
#include "modes/mode.hpp"
#include "modes/poules.hpp"
#include "modes/round_robin.hpp"
#include "modes/snake_draw.hpp"
#include "modes/whist.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"
#include "util/random.hpp"

namespace zel::bridge {

namespace {

using modes::Side;

// The longest list, and the most groups, a helper builds.
constexpr std::int64_t kMaxItems = limits::kMaxListSize;

// Copies a JSON list into the vector the list helpers take. The size is tested before the copy, so
// an oversized list is refused without building a second one; a list of exactly kMaxItems still
// passes. `name` only serves the message.
std::vector<Json> itemsOf(const Json& list, const char* name) {
  if (list.size() > static_cast<std::size_t>(kMaxItems))
    throw EngineError(std::string(name) + " holds more than " + std::to_string(kMaxItems) + " items");
  return std::vector<Json>(list.begin(), list.end());
}

// Starts from an explicit array, because a default Json is null: an empty input then answers []
// and not null.
Json jsonListOf(const std::vector<Json>& items) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(item);
  return out;
}

Json groupsJson(const std::vector<std::vector<Json>>& groups) {
  Json out = Json::array();
  for (const auto& group : groups) out.push_back(jsonListOf(group));
  return out;
}

// Reads the value as 64 bits and compares it before narrowing, so a number such as 4294967297 is
// refused instead of turning into 1. The bounds must themselves fit an int for the cast to hold.
// The argument is treated as required: one left out is a missing-argument error, so a caller with
// an optional one can test has() first.
int boundedInt(const Args& a, const char* name, std::int64_t lo, std::int64_t hi) {
  const std::int64_t v = a.integer(name);
  limits::checkRange(name, v, lo, hi);
  return static_cast<int>(v);
}

std::vector<Side> sidesFrom(const Json& list) {
  std::vector<Side> sides;
  for (const auto& s : list) sides.push_back(Side::fromJson(s));
  return sides;
}

// The declared type `list` covers the outer list alone, so each group is tested here before its
// sides are read. An empty group stays in the result as an empty vector, which keeps the positions
// of the groups after it.
std::vector<std::vector<Side>> sideGroupsOf(const Json& groups) {
  std::vector<std::vector<Side>> out;
  for (const auto& g : groups) {
    if (!g.is_array()) throw EngineError("Argument must be a list of lists: groups");
    out.push_back(sidesFrom(g));
  }
  return out;
}

// A winner that is left out or null becomes an empty optional, so the bracket code can tell it
// from the number 0.
modes::Winner winnerOf(const Args& a) { return a.has("winner") ? modes::Winner(a.int32("winner")) : std::nullopt; }

Json sideOrNull(const std::optional<Side>& side) { return side ? side->toJson() : Json(); }

Json sidesJson(const std::vector<Side>& sides) {
  Json out = Json::array();
  for (const auto& s : sides) out.push_back(s.toJson());
  return out;
}

// Only rules out values that do not fit an int; zero and negative numbers go on to the helper,
// which decides what they mean.
int intOf(const Args& a, const char* name) { return boundedInt(a, name, INT_MIN, INT_MAX); }

// Bracket sizes beyond this many first-round slots are refused before anything is built.
constexpr int kMaxBracketSize = limits::kMaxBracketSize;

// The round-robin table of n entries has about n * n cells and is built for every round.
constexpr std::size_t kMaxRoundRobinEntries = 512;

// Shared by the round-robin commands that take entries, so the limit holds for single rounds and
// for the full draw alike. 512 entries pass and mean about 262144 cells for each round; 513 are
// refused before the scheduler runs.
std::vector<std::string> roundRobinEntries(const Args& a) {
  auto entries = a.ids("entries");
  if (entries.size() > kMaxRoundRobinEntries)
    throw EngineError("entries holds more than " + std::to_string(kMaxRoundRobinEntries) + " entries");
  return entries;
}

// Pairs each declaration with a lambda that typically reads the checked arguments, converts them
// to the types of `modes` and turns the answer back into JSON. The static table is built at first
// use, which is when command() parses the argument lists, and then lives until the program ends.
// The lambdas capture nothing, so they carry no state from one call to the next. The declared type
// settles the kind of a value; ranges, sizes and the contents of lists are left to the lambdas and
// the helpers they call.
const std::vector<CommandSpec>& declarations() {
  static const std::vector<CommandSpec> table = {
      // ---- list helpers
      command("listHelpers.buildMatchesByStyle", "list: list, style: text, size: int, keepRest?: bool", "T[][]",
              [](const Args& a) -> Json {
                // No seed is declared, so a caller cannot ask for a repeatable result. The local
                // keeps the source alive while the helper draws from it.
                auto random = makeUnseededRandom();
                return groupsJson(modes::buildMatchesByStyle(itemsOf(a.value("list"), "list"), a.text("style"),
                                                             boundedInt(a, "size", 1, kMaxItems), a.flag("keepRest"),
                                                             *random));
              }),
      command("listHelpers.dealIntoGroups", "list: list, n: int", "T[][]",
              [](const Args& a) -> Json {
                // The number of groups has a limit of its own: without it a short list could still
                // ask for an enormous number of groups, which the item limit would not catch. Zero
                // groups are refused too.
                return groupsJson(
                    modes::dealIntoGroups(itemsOf(a.value("list"), "list"), boundedInt(a, "n", 1, kMaxItems)));
              }),
      command("listHelpers.interleave", "lists: list", "T[]",
              [](const Args& a) -> Json {
                std::vector<std::vector<Json>> lists;
                // The limit applies to all lists together, since a limit per list would let many
                // lists add up to any size. The total is tested before each copy: if the limit
                // were 10, lists of 6 and 5 items would fail at the second, with only the first
                // copied.
                std::int64_t total = 0;
                for (const auto& l : a.value("lists")) {
                  if (!l.is_array()) throw EngineError("Argument must be a list of lists: lists");
                  total += static_cast<std::int64_t>(l.size());
                  if (total > kMaxItems)
                    throw EngineError("lists hold more than " + std::to_string(kMaxItems) + " items");
                  lists.emplace_back(l.begin(), l.end());
                }
                return jsonListOf(modes::interleave(lists));
              }),
      // ---- elimination brackets
      command("eliminationBracket.seedElimination", "seed: list", "DrawRounds",
              [](const Args& a) -> Json {
                const modes::Seed seed = modes::roundFromJson(a.value("seed"));
                // Each match of the seed fills two first-round slots, so 8 matches count as a
                // bracket of 16. Doubling the match count makes it comparable with
                // kMaxBracketSize, a size that is itself still accepted.
                if (seed.size() * 2 > static_cast<std::size_t>(kMaxBracketSize))
                  throw EngineError("The seed is too large for a bracket");
                return modes::toJson(modes::EliminationBracket::seedElimination(seed));
              }),
      command("eliminationBracket.updateBracket", "seed: list, winners?: list", "DrawRounds",
              [](const Args& a) -> Json {
                const modes::Seed seed = modes::roundFromJson(a.value("seed"));
                if (seed.size() * 2 > static_cast<std::size_t>(kMaxBracketSize))
                  throw EngineError("The seed is too large for a bracket");
                // With `winners` left out, value() supplies an empty list rather than null, so
                // winnersFromJson() is handed a list in either case.
                return modes::toJson(
                    modes::EliminationBracket::updateBracket(seed, modes::winnersFromJson(a.value("winners"))));
              }),
      command("eliminationBracket.createEmptyWinners", "size: int", "WinnerMatrix",
              [](const Args& a) -> Json {
                // The caller's number alone decides how much is built here, with no list to
                // measure, so it is held to the bracket limit first.
                return modes::toJson(
                    modes::EliminationBracket::createEmptyWinners(boundedInt(a, "size", 1, kMaxBracketSize)));
              }),
      command("eliminationBracket.getWinner", "match: list, winner?: int", "MatchSide",
              [](const Args& a) -> Json {
                // The helper can answer that there is no side, which reaches the caller as null.
                return sideOrNull(
                    modes::EliminationBracket::getWinner(modes::matchFromJson(a.value("match")), winnerOf(a)));
              }),
      command("eliminationBracket.getLoser", "match: list, winner?: int", "MatchSide",
              [](const Args& a) -> Json {
                return sideOrNull(
                    modes::EliminationBracket::getLoser(modes::matchFromJson(a.value("match")), winnerOf(a)));
              }),
      command("eliminationBracket.winnerBracketColumns", "size: int", "number",
              [](const Args& a) -> Json { return modes::winnerBracketColumns(intOf(a, "size")); }),
      command("eliminationBracket.matchesInWinnerColumn", "column: int, columnCount: int", "number",
              [](const Args& a) -> Json {
                // Both numbers are held to the int range and nothing more, so a column outside the
                // bracket is for the helper to answer.
                return modes::matchesInWinnerColumn(intOf(a, "column"), intOf(a, "columnCount"));
              }),
      command("eliminationBracket.loserBracketColumns", "size: int", "number",
              [](const Args& a) -> Json { return modes::loserBracketColumns(intOf(a, "size")); }),
      command("eliminationBracket.matchesInLoserColumn", "column: int, columnCount: int", "number",
              [](const Args& a) -> Json {
                return modes::matchesInLoserColumn(intOf(a, "column"), intOf(a, "columnCount"));
              }),
      command("eliminationBracket.powerOfTwoAtLeast", "n: int", "number",
              [](const Args& a) -> Json { return modes::powerOfTwoAtLeast(a.integer("n")); }),
      command("doubleEliminationBracket.roundsToBrackets", "rounds: list", "[DrawRounds, DrawRounds]",
              [](const Args& a) -> Json {
                auto brackets =
                    modes::DoubleEliminationBracket::roundsToBrackets(modes::roundsFromJson(a.value("rounds")));
                // Json::array is spelled out because a bare brace list is read as an object when
                // its elements look like pairs of key and value; the answer has to stay a list of
                // two, first before second.
                return Json::array({modes::toJson(brackets.first), modes::toJson(brackets.second)});
              }),
      command("doubleEliminationBracket.bracketToRounds", "winnerBracket: list, loserBracket: list", "DrawRounds",
              [](const Args& a) -> Json {
                return modes::toJson(modes::DoubleEliminationBracket::bracketToRounds(
                    modes::roundsFromJson(a.value("winnerBracket")), modes::roundsFromJson(a.value("loserBracket"))));
              }),
      command("eliminationSeeder.createFromTable", "entries: list, size?: int", "MatchSides[]",
              [](const Args& a) -> Json {
                // 0 stands for a size left out, so sending 0 and sending nothing give the same
                // seed. A size that is given must lie between 0 and kMaxBracketSize.
                return modes::toJson(modes::EliminationSeeder::createFromTable(
                    sidesFrom(a.value("entries")), a.has("size") ? boundedInt(a, "size", 0, kMaxBracketSize) : 0));
              }),
      command("eliminationSeeder.createFromGroups", "groups: list", "MatchSides[]",
              [](const Args& a) -> Json {
                return modes::toJson(modes::EliminationSeeder::createFromGroups(sideGroupsOf(a.value("groups"))));
              }),
      command("directPlayoffsSeeder.createSeedFromGroups", "groups: list", "MatchSides[]",
              [](const Args& a) -> Json {
                return modes::toJson(
                    modes::DirectPlayoffsSeeder::createSeedFromGroups(sideGroupsOf(a.value("groups"))));
              }),
      command("separationSeeder.createSeparationOrder", "groups: list", "MatchSide[]",
              [](const Args& a) -> Json {
                // Answers a flat list of sides, not of matches, so it goes through sidesJson()
                // where the seeders above use modes::toJson().
                return sidesJson(modes::SeparationSeeder::createSeparationOrder(sideGroupsOf(a.value("groups"))));
              }),
      // ---- round robin, poules, snake draw
      command(
          "roundRobinScheduler.getNumberOfRoundRobinRounds", "n: int", "number",
          [](const Args& a) -> Json { return modes::RoundRobinScheduler::getNumberOfRoundRobinRounds(intOf(a, "n")); }),
      command("roundRobinScheduler.roundRobinRound", "entries: ids, roundIndex: int", "DrawRound",
              [](const Args& a) -> Json {
                // The index starts at 0. Its upper bound leaves room in a 32-bit int: even twice
                // that, 2000000000, is below 2147483647.
                return modes::toJson(modes::RoundRobinScheduler::roundRobinRound(
                    roundRobinEntries(a), boundedInt(a, "roundIndex", 0, 1000000000)));
              }),
      command("roundRobinDraw.calculateRound", "entries: ids, roundIndex: int", "DrawRound",
              [](const Args& a) -> Json {
                // C++ leaves the order of evaluating these two arguments open, so when both the
                // entries and the index are out of range, either error may be the one reported.
                return modes::toJson(modes::RoundRobinDraw::calculateRound(roundRobinEntries(a),
                                                                           boundedInt(a, "roundIndex", 0, 1000000000)));
              }),
      command("roundRobinDraw.calculateFull", "entries: ids, startRound: int", "DrawRounds",
              [](const Args& a) -> Json {
                // Answers a list of rounds where calculateRound answers one, so the entry limit
                // weighs more here: the work grows with the number of rounds as well as with the
                // cells of each.
                return modes::toJson(modes::RoundRobinDraw::calculateFull(roundRobinEntries(a),
                                                                          boundedInt(a, "startRound", 0, 1000000000)));
              }),
      command("pouleBracket.updateBracket", "seed: list, winners?: list", "DrawRounds",
              [](const Args& a) -> Json {
                return modes::toJson(modes::PouleBracket::updateBracket(modes::roundFromJson(a.value("seed")),
                                                                        modes::winnersFromJson(a.value("winners"))));
              }),
      command("pouleDraw.isValidPouleEntryCount", "count: int", "boolean",
              [](const Args& a) -> Json { return modes::PouleDraw::isValidPouleEntryCount(intOf(a, "count")); }),
      command("pouleDraw.calculatePouleSizes", "count: int", "number[]",
              [](const Args& a) -> Json { return modes::PouleDraw::calculatePouleSizes(intOf(a, "count")); }),
      command("pouleDraw.pouleName", "index: int", "string",
              [](const Args& a) -> Json { return modes::PouleDraw::pouleName(boundedInt(a, "index", 0, kMaxItems)); }),
      command("pouleDraw.snakeDistribution", "entries: list", "MatchSide[][]",
              [](const Args& a) -> Json {
                // The answer is a list of groups of sides, so each group is converted on its own;
                // a distribution without groups still answers [].
                Json out = Json::array();
                for (const auto& poule : modes::PouleDraw::snakeDistribution(sidesFrom(a.value("entries"))))
                  out.push_back(sidesJson(poule));
                return out;
              }),
      command("pouleDraw.createPouleSeed", "entries: list", "MatchSides[]",
              [](const Args& a) -> Json {
                return modes::toJson(modes::PouleDraw::createPouleSeed(sidesFrom(a.value("entries"))));
              }),
      command("pouleDraw.createFinalsOrder", "places: list, tree?: text", "MatchSide[] | null",
              [](const Args& a) -> Json {
                auto order =
                    modes::PouleDraw::createFinalsOrder(sideGroupsOf(a.value("places")), a.text("tree", "principale"));
                // An absent order is answered as null, which the caller can tell from an order
                // that is an empty list.
                return order ? sidesJson(*order) : Json();
              }),
      command("snakeDrawService.calculateRound", "entries: ids, weights: list, roundIndex: int", "DrawRound",
              [](const Args& a) -> Json {
                std::vector<int> weights;
                for (const auto& w : a.value("weights")) {
                  // The declaration promises a list but not what it holds, so each weight is
                  // tested. The test is stricter than the one for an `int` argument: 2.0 is
                  // accepted there but refused here, because it is stored as a float.
                  if (!w.is_number_integer()) throw EngineError("Argument must be a list of whole numbers: weights");
                  weights.push_back(w.get<int>());
                }
                return modes::toJson(modes::SnakeDrawService::calculateRound(
                    a.ids("entries"), weights, boundedInt(a, "roundIndex", 0, 1000000000)));
              }),
      command("whist.calculateWhist", "players: list", "WhistMatch[][]",
              [](const Args& a) -> Json { return modes::WhistService::calculateWhistJson(a.value("players")); }),
      command("whist.schedule", "playerCount: int", "WhistSchedule | null",
              [](const Args& a) -> Json {
                const std::int64_t count = a.integer("playerCount");
                // Handled before the cast, since a negative count turned into an unsigned size
                // would wrap to a huge number. The answer is null, the same as for a count without
                // a schedule.
                if (count < 0) return Json();
                const modes::WhistSchedule* found = modes::WhistService::schedule(static_cast<std::size_t>(count));
                return found ? found->toJson() : Json();
              }),
      command("whist.scheduleCounts", "", "number[]",
              [](const Args&) -> Json {
                Json counts = Json::array();
                // Only the keys of the schedules are collected, in the order their container
                // yields them.
                for (const auto& entry : modes::WhistService::schedules()) counts.push_back(entry.first);
                return counts;
              }),
      // {entries} or {count}; the entry type does not matter.
      command("whist.isCheckInValid", "entries?: list, count?: int", "boolean",
              [](const Args& a) -> Json {
                // When both are given, `entries` wins: 8 entries with a count of 5 are judged as
                // 8. Both arguments are optional in the declaration, so a call with neither passes
                // the Args check and fails in boundedInt() with a missing-argument error for
                // `count`.
                const std::int64_t count = a.has("entries") ? static_cast<std::int64_t>(a.value("entries").size())
                                                            : boundedInt(a, "count", 0, kMaxItems);
                return modes::WhistService::isCheckInValid(static_cast<std::size_t>(count));
              }),
  };
  return table;
}

}  // namespace

// The first call builds the whole table before the loop starts, so a malformed argument list
// throws here with none of these commands registered. The table is const, so adding a spec cannot
// move it out and the table stays complete.
void addDrawHelperCommands(Registry& registry) {
  for (const auto& spec : declarations()) registry.add(spec);
}

}  // namespace zel::bridge
