// Bridge commands of the swiss pairing, its pre-draw, the draw history, the
// matching search and the swiss debug data. Every command takes one JSON
// object; ids are strings, rounds and winners have the shapes of the mode
// exchange types.
//
//   drawHistory.build {entries, rounds, winners, playersPerTeam = 1}
//   findMatching {count, allowed: [[partner index...] per index], scores?: [[score...] aligned],
//                 maxSteps = 200000, byeCandidates?: [index...], strictBye, accept: bool}
//     -> {matching: [[a, b]...], bye: index | null} | "infeasible" | "cap-exceeded"
//   dutchScoreGroups {halfPoints: [...], position: [...]} (the pool in list order)
//     -> {places: [{blockIndex, rankInBlock, blockSize, position} | null per pool member], poolSize}
//   dutchDeviation {places, poolSize, a, b} (indices into places, -1 for an entry outside)
//   swissPairing.<firstRound | calculateSwissSystem | completeMatching | probeForcedBye |
//                searchWithByePreference | improveStandingsCloseness | isCompleteRound |
//                getEntriesWithNoByes | sortMatchesByStandings | createByeOrders | buildGraph>
//   swissPreDraw.<getLastAndCurrentRound | roundComplete | getFreeEntries | getPlayingMatches |
//                isRoundCompletable | getBestMatch | predrawMatch | getMissingEntriesForCurrentRound>
//   swissPairing.matchingCounters {reset = false} -> {searches, steps, capped}
//   swissMode.resolveStyle {options}, swissMode.drawsWithLookahead {entries, rounds, numRoundsPlanned}
//
// A search with a callback (accept, allowed of the closeness pass) asks the
// facade through bridgeargs::callFacade while the command runs.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "bridge/command.hpp"
#include "bridge/draw_args.hpp"
#include "bridge/registry.hpp"
#include "modes/swiss_debug.hpp"
#include "modes/swiss_history.hpp"
#include "modes/swiss_matching.hpp"
#include "modes/swiss_mode.hpp"
#include "modes/swiss_pairing.hpp"
#include "modes/swiss_predraw.hpp"

namespace zel::draw {

namespace {

using namespace bridgeargs;

// Caps the entry count before the dense n x n tables are allocated. At 4096 a table has 16,777,216
// cells, so one of 8-byte values takes 128 MiB, and doubling the cap would quadruple that.
constexpr int kMaxMatchingCount = 4096;
// Held to the int range because maxStepsArg reads the value through intArg with int bounds; a
// larger constant would be cut off by the cast there.
constexpr long kMaxSteps = std::numeric_limits<int>::max();

// Entries as ids or {id, name} records (names for the debug view).
std::vector<DebugEntry> debugEntriesArg(const Json& args) {
  const Json& list = arg(args, "entries");
  if (!list.is_array()) throw EngineError("entries must be a list of entry ids or {id, name} records");
  std::vector<DebugEntry> out;
  std::set<Id> seen;
  for (const auto& e : list) {
    if (e.is_string()) {
      // A bare id doubles as its own display name, just as a record without a string name does
      // further down.
      out.push_back(DebugEntry{e.get<std::string>(), e.get<std::string>()});
    } else if (e.is_object() && e.contains("id") && e.at("id").is_string()) {
      const std::string id = e.at("id").get<std::string>();
      // Json() makes this conditional yield a temporary, a copy of the name or a null; binding it
      // to the const reference keeps it alive until the end of the block.
      const Json& name = e.contains("name") ? e.at("name") : Json();
      out.push_back(DebugEntry{id, name.is_string() ? name.get<std::string>() : id});
    } else {
      throw EngineError("entries must be a list of entry ids or {id, name} records");
    }
    // Runs after the push, so out.back() is the id for both input forms. Uniqueness goes by id
    // alone: "a" followed by {id: "a", name: "X"} is refused, while two entries may share a name.
    if (!seen.insert(out.back().id).second) throw EngineError("entries lists an id twice: " + out.back().id);
  }
  return out;
}

PairingStyle styleArg(const Json& args) { return parsePairingStyle(textArg(args, "style", SwissDraw::defaultStyle)); }

// Ids of the lists joined, each once, first seen first.
std::vector<Id> joined(std::initializer_list<const std::vector<Id>*> lists) {
  // The lists come in as pointers because an initializer_list would otherwise copy each vector;
  // they must outlive the call. Lists [A, B] and [B, C] give [A, B, C], the set only answering
  // whether an id was already taken.
  std::vector<Id> out;
  std::set<Id> seen;
  for (const auto* l : lists)
    for (const auto& id : *l)
      if (seen.insert(id).second) out.push_back(id);
  return out;
}

using Pair = SwissPreDraw::Pair;

// Reads a list of id pairs in the given order. A null list counts as empty, but anything else that
// is not a list is an error. Whether the ids are known or differ from each other is not checked
// here.
std::vector<Pair> pairsArg(const Json& args, const char* key) {
  const Json& list = arg(args, key);
  std::vector<Pair> out;
  if (list.is_null()) return out;
  if (!list.is_array()) throw EngineError(std::string(key) + " must be a list of [id, id] pairs");
  for (const auto& p : list) {
    // The order of the tests matters: size and elements are looked at only once p is known to be
    // an array of the right length.
    if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
      throw EngineError(std::string(key) + " must be a list of [id, id] pairs");
    out.emplace_back(p[0].get<std::string>(), p[1].get<std::string>());
  }
  return out;
}

Json pairsJson(const std::vector<Pair>& pairs) {
  Json out = Json::array();
  for (const auto& p : pairs) out.push_back(Json::array({p.first, p.second}));
  return out;
}

// A matching result; `name` maps a local index to its JSON value.
template <typename Name>
Json matchingJson(const MatchingResult& r, Name name) {
  // A failed search is not an exception: the caller gets a plain string instead of an object and
  // has to tell the two apart by type.
  if (!r.found()) return r.failureText();
  Json pairs = Json::array();
  for (const auto& p : r.matching) pairs.push_back(Json::array({name(p.first), name(p.second)}));
  return Json{{"matching", pairs}, {"bye", r.bye ? name(*r.bye) : Json()}};
}

// What the context commands share: entries in rank order over the history of
// the given rounds.
struct ContextInput {
  // The order of these members is part of the logic: C++ initialises members as declared, history
  // is built from entries, and context from both. Moving one up would hand an unconstructed object
  // to a constructor. Positions used with the context are indices into entries, which is how the
  // commands turn results back into ids.
  std::vector<Id> entries;
  DrawHistory history;
  SwissContext context;
  ContextInput(const Json& args)
      : entries(idList(args, "entries")),
        history(entries, roundsArg(args), winnersArg(args)),
        context(entries, history, styleArg(args)) {}
};

// Turns the id under key into its position in in.entries, the index form the searches work with.
// Presence and string type are tested besides the lookup, so a missing or mistyped argument is
// refused whatever textArg gives back for it.
int positionArg(const Json& args, const char* key, const ContextInput& in) {
  const Id id = textArg(args, key);
  auto it = std::find(in.entries.begin(), in.entries.end(), id);
  if (!args.contains(key) || !arg(args, key).is_string() || it == in.entries.end())
    throw EngineError(std::string(key) + " must be one of the entries");
  return static_cast<int>(it - in.entries.begin());
}

// Reads the step cap as an int from 0 to kMaxSteps and widens it to long. The fallback is narrowed
// to int on the way, so a default passed here has to fit into an int.
long maxStepsArg(const Json& args, long fallback) {
  return static_cast<long>(intArg(args, "maxSteps", 0, static_cast<int>(kMaxSteps), static_cast<int>(fallback)));
}

// The argument of the facade's accept callback, in positions and not ids. Both the matching search
// and the closeness pass use it; the latter has no bye to report and sends null.
Json acceptPayload(const std::vector<std::pair<int, int>>& pairs, std::optional<int> bye) {
  Json p = Json::array();
  for (const auto& x : pairs) p.push_back(Json::array({x.first, x.second}));
  return Json{{"pairs", p}, {"bye", bye ? Json(*bye) : Json()}};
}

// ---- matching search

Json findMatchingCommand(const Json& args) {
  const int n = intArg(args, "count", 0, kMaxMatchingCount);
  const Json& allowed = arg(args, "allowed");
  const Json& scores = arg(args, "scores");
  // The row count must equal count exactly, since the loop below indexes allowed by entry. A count
  // of 0 is valid with an empty list and leaves the tables empty.
  if (!allowed.is_array() || static_cast<int>(allowed.size()) != n)
    throw EngineError("allowed must hold one list of partner indices per entry");
  // Scores are optional as a whole but not in part: once given, each row must be as long as its
  // row in allowed, because scores[i][k] belongs to the partner allowed[i][k].
  const bool scored = !scores.is_null();
  if (scored && (!scores.is_array() || scores.size() != allowed.size()))
    throw EngineError("scores must hold one list of partner scores per entry");
  // Dense lookups of the given rows.
  std::vector<char> ok(static_cast<std::size_t>(n) * n, 0);
  // Stays empty without scores. That is fine because partnerScore, its only reader, is set under
  // the same condition.
  std::vector<double> score(scored ? static_cast<std::size_t>(n) * n : 0, 0.0);
  for (int i = 0; i < n; ++i) {
    const Json& row = allowed[i];
    if (!row.is_array()) throw EngineError("allowed must hold one list of partner indices per entry");
    if (scored && (!scores[i].is_array() || scores[i].size() != row.size()))
      throw EngineError("scores must hold one score per allowed partner");
    for (std::size_t k = 0; k < row.size(); ++k) {
      // The range check keeps j inside row i of the dense tables; without it a bad index would
      // write into another row or past the end.
      const int j = static_cast<int>(wholeNumber(row[k], "allowed partner", 0, n - 1));
      // Fills just the cell from i to j, row-major. With n = 4, allowed[0] = [2, 3] and scores[0]
      // = [5, 1], cells 2 and 3 become allowed with scores 5 and 1. Nothing is mirrored: cell 8 (2
      // to 0) is set only if row 2 lists 0. A partner listed twice keeps its last score.
      ok[static_cast<std::size_t>(i) * n + j] = 1;
      if (scored) {
        const Json& s = scores[i][k];
        // Infinity and NaN are refused along with non-numbers; NaN in particular compares false
        // with everything and would make an ordering by score meaningless.
        if (!s.is_number() || !std::isfinite(s.get<double>())) throw EngineError("scores must be numbers");
        score[static_cast<std::size_t>(i) * n + j] = s.get<double>();
      }
    }
  }
  // The entries are simply 0 to n-1, so an entry and its position are the same number and the
  // result can go out without translation.
  std::vector<int> entries(n);
  for (int i = 0; i < n; ++i) entries[i] = i;
  FindMatchingOptions o;
  o.maxSteps = maxStepsArg(args, SwissPairing::DEFAULT_MAX_STEPS);
  o.strictBye = flagArg(args, "strictBye");
  // Left unset when the argument is absent. An empty list is still stored, so "no candidates
  // given" and "a list with no candidates" reach the search as different inputs.
  if (has(args, "byeCandidates")) {
    const Json& list = arg(args, "byeCandidates");
    if (!list.is_array()) throw EngineError("byeCandidates must be a list of entry indices");
    std::vector<int> c;
    for (const auto& v : list) c.push_back(static_cast<int>(wholeNumber(v, "byeCandidates", 0, n - 1)));
    o.byeCandidates = c;
  }
  // The lambda reads the table by reference, as the one for allowed does. Both tables are locals
  // of this command and outlive the search, which finishes before the command returns.
  if (scored) o.partnerScore = [&score, n](int a, int b) { return score[static_cast<std::size_t>(a) * n + b]; };
  // Without the flag no accept function is set and the search runs without calling back to the
  // facade. With it, the facade's answer for a proposed pairing is returned to the search as its
  // verdict.
  if (flagArg(args, "accept"))
    o.accept = [](const std::vector<std::pair<int, int>>& pairs, std::optional<int> bye) {
      return callFacade("accept", acceptPayload(pairs, bye));
    };
  auto result = findMatching(
      entries, [&ok, n](int a, int b) { return ok[static_cast<std::size_t>(a) * n + b] != 0; }, o);
  return matchingJson(result, [](int i) { return Json(i); });
}

// Reads a required list of whole numbers, each within lo and hi. Unlike pairsArg it refuses null.
// The values are narrowed to int, so the bounds a caller passes must fit into one.
std::vector<int> intList(const Json& args, const char* key, long long lo, long long hi) {
  const Json& list = arg(args, key);
  if (!list.is_array() || list.size() > static_cast<std::size_t>(kMaxListSize))
    throw EngineError(std::string(key) + " must be a list of whole numbers");
  std::vector<int> out;
  for (const auto& v : list) out.push_back(static_cast<int>(wholeNumber(v, key, lo, hi)));
  return out;
}

Json dutchScoreGroupsCommand(const Json& args) {
  // With both lists bounded by a billion either way, the difference of two values is at most
  // 2,000,000,000 and still fits into a 32-bit int.
  const std::vector<int> half = intList(args, "halfPoints", -1000000000, 1000000000);
  const std::vector<int> position = intList(args, "position", -1000000000, 1000000000);
  // Needed because both accessors below index their list with the same pool member.
  if (half.size() != position.size()) throw EngineError("halfPoints and position must have one value per entry");
  // The pool consists of the indices 0 to size-1, so that a pool member can be used directly to
  // look up its half points and position.
  std::vector<int> pool(half.size());
  for (std::size_t i = 0; i < pool.size(); ++i) pool[i] = static_cast<int>(i);
  DutchModel model = dutchScoreGroups(
      pool, [&](int e) { return half[e]; }, [&](int e) { return position[e]; });
  Json places = Json::array();
  for (std::size_t i = 0; i < pool.size(); ++i) {
    // A member the model has no place for becomes null instead of being skipped. The output thus
    // stays aligned with the input lists, and its indices can be used as a and b of
    // dutchDeviation.
    const DutchPlace* p = model.find(static_cast<int>(i));
    if (!p) {
      places.push_back(nullptr);
      continue;
    }
    places.push_back(Json{{"blockIndex", p->blockIndex},
                          {"rankInBlock", p->rankInBlock},
                          {"blockSize", p->blockSize},
                          {"position", p->position}});
  }
  return Json{{"places", places}, {"poolSize", model.poolSize}};
}

Json dutchDeviationCommand(const Json& args) {
  const Json& places = arg(args, "places");
  if (!places.is_array() || places.size() > static_cast<std::size_t>(kMaxListSize))
    throw EngineError("places must be the list of a dutch model");
  // Rebuilds the model from the JSON that dutchScoreGroups returned, so nothing has to be kept
  // between the two commands.
  DutchModel model;
  model.poolSize = intArg(args, "poolSize", 0, kMaxListSize);
  for (const auto& p : places) {
    // An element that is not an object, such as the null of a member without a place, is pushed as
    // a default DutchPlace. Dropping it would shift the later places and make a and b point at the
    // wrong ones.
    DutchPlace place;
    if (p.is_object()) {
      // A field missing from the record falls back to the default given here, -1 for the block
      // index and 0 for the others; a field that is present must be a whole number in range.
      place.blockIndex = static_cast<int>(wholeNumber(p.value("blockIndex", Json(-1)), "blockIndex", -1, kMaxListSize));
      place.rankInBlock =
          static_cast<int>(wholeNumber(p.value("rankInBlock", Json(0)), "rankInBlock", 0, kMaxListSize));
      place.blockSize = static_cast<int>(wholeNumber(p.value("blockSize", Json(0)), "blockSize", 0, kMaxListSize));
      place.position = static_cast<int>(wholeNumber(p.value("position", Json(0)), "position", -1000000000, 1000000000));
    }
    model.places.push_back(place);
  }
  const int count = static_cast<int>(model.places.size());
  return dutchDeviation(model, intArg(args, "a", -1, count), intArg(args, "b", -1, count));
}

// ---- swiss pairing

SwissPairing::Options pairingOptions(const Json& args) {
  // The style is read from the nested options record and not from the top level of args, where
  // styleArg looks. Commands that use this function therefore ignore a top-level style.
  const Json options = optionsArg(args);
  SwissPairing::Options o;
  o.style = parsePairingStyle(textArg(options, "style", SwissDraw::defaultStyle));
  // Set only when the caller names the entries; otherwise the option keeps its default, which is
  // not the same as passing an empty list.
  if (has(options, "allEntries")) o.allEntries = idList(options, "allEntries");
  return o;
}

Json calculateSwissSystemCommand(const Json& args) {
  return roundToJson(SwissPairing::calculateSwissSystem(idList(args, "entries"), roundsArg(args), winnersArg(args),
                                                        pairingOptions(args)));
}

Json completeMatchingCommand(const Json& args) {
  const auto entries = idList(args, "entries");
  const auto historyEntries = idList(args, "historyEntries");
  // The history spans the entries to pair plus historyEntries, each id once. Pairing [A, B] with
  // historyEntries [B, C] builds it over A, B and C, while only A and B are up for pairing.
  DrawHistory history(joined({&entries, &historyEntries}), roundsArg(args), winnersArg(args));
  auto m = SwissPairing::completeMatching(entries, history, pairingOptions(args));
  if (!m) return nullptr;
  Json pairs = Json::array();
  // The pair members and the bye are indices into entries, not into the joined list the history
  // was built from.
  for (const auto& p : m->pairs) pairs.push_back(Json::array({entries[p.first], entries[p.second]}));
  return Json{{"matching", pairs}, {"bye", m->bye ? Json(entries[*m->bye]) : Json()}};
}

Json probeForcedByeCommand(const Json& args) {
  ContextInput in(args);
  const int bye = positionArg(args, "byeEntry", in);
  // Falls back to the step cap of the bye preference search, not to the default that findMatching
  // uses. The window is given by the caller, from 0 to 1,000,000.
  auto r = SwissPairing::probeForcedBye(in.context, bye, intArg(args, "window", 0, 1000000),
                                        maxStepsArg(args, SwissPairing::BYE_PREFERENCE_MAX_STEPS), nullptr);
  return matchingJson(r, [&](int i) { return Json(in.entries[i]); });
}

Json searchWithByePreferenceCommand(const Json& args) {
  ContextInput in(args);
  std::vector<int> order;
  // Translates the order id by id and keeps its sequence, which carries the preference. An id
  // outside the entries is an error and not skipped, so a mistyped order cannot silently turn into
  // a shorter one.
  for (const auto& id : idList(args, "byeOrder")) {
    auto it = std::find(in.entries.begin(), in.entries.end(), id);
    if (it == in.entries.end()) throw EngineError("byeOrder must list entries only");
    order.push_back(static_cast<int>(it - in.entries.begin()));
  }
  // This command takes no maxSteps argument, so the caller can influence the search only through
  // the order, the window and the strict flag.
  auto r = SwissPairing::searchWithByePreference(in.context, order, intArg(args, "window", 0, 1000000),
                                                 flagArg(args, "strict"), nullptr);
  return matchingJson(r, [&](int i) { return Json(in.entries[i]); });
}

// Pairs of positions; the allowed and closeness values come as dense n x n
// rows from the facade (it evaluates its functions once per pair), accept as a
// callback.
Json improveStandingsClosenessCommand(const Json& args) {
  const std::vector<int> half = intList(args, "halfPoints", -1000000000, 1000000000);
  // The number of half point values fixes n, and the rows of both tables must match it.
  const int n = static_cast<int>(half.size());
  // Checked before the tables are allocated, since intList by itself only limits the length to
  // kMaxListSize.
  if (n > kMaxMatchingCount) throw EngineError("halfPoints must have at most 4096 entries");
  const Json& allowed = arg(args, "allowed");
  const Json& closeness = arg(args, "closeness");
  if (!allowed.is_array() || static_cast<int>(allowed.size()) != n || !closeness.is_array() ||
      static_cast<int>(closeness.size()) != n)
    throw EngineError("allowed and closeness must have one row per position");
  std::vector<char> ok(static_cast<std::size_t>(n) * n, 0);
  std::vector<long long> close(static_cast<std::size_t>(n) * n, 0);
  for (int i = 0; i < n; ++i) {
    // Each row must be exactly n wide, because the inner loop reads all n columns of both tables
    // by index.
    if (!allowed[i].is_array() || static_cast<int>(allowed[i].size()) != n || !closeness[i].is_array() ||
        static_cast<int>(closeness[i].size()) != n)
      throw EngineError("allowed and closeness must have one row per position");
    for (int j = 0; j < n; ++j) {
      // Only a JSON true allows a pair. Any other value, a number or null included, counts as not
      // allowed and raises no error, whereas a closeness value of the wrong type does.
      ok[static_cast<std::size_t>(i) * n + j] = allowed[i][j].is_boolean() && allowed[i][j].get<bool>();
      // The bound leaves room for adding up: a round of 4096 positions has 2048 pairs, and 2^11
      // values of 2^50 sum to 2^61, well inside a long long.
      close[static_cast<std::size_t>(i) * n + j] = wholeNumber(closeness[i][j], "closeness", -(1LL << 50), 1LL << 50);
    }
  }
  const Json& list = arg(args, "pairs");
  if (!list.is_array()) throw EngineError("pairs must be a list of [position, position] pairs");
  std::vector<std::pair<int, int>> pairs;
  for (const auto& p : list) {
    if (!p.is_array() || p.size() != 2) throw EngineError("pairs must be a list of [position, position] pairs");
    // Restricting positions to 0 to n-1 keeps the table lookups and those into the half points in
    // range.
    pairs.emplace_back(static_cast<int>(wholeNumber(p[0], "position", 0, n - 1)),
                       static_cast<int>(wholeNumber(p[1], "position", 0, n - 1)));
  }
  // Remains an empty std::function when the accept flag is off and is handed on like that.
  std::function<bool(const std::vector<std::pair<int, int>>&)> accept;
  if (flagArg(args, "accept"))
    accept = [](const std::vector<std::pair<int, int>>& next) {
      return callFacade("accept", acceptPayload(next, std::nullopt));
    };
  auto out = SwissPairing::improveStandingsCloseness(
      pairs, [&](int a, int b) { return ok[static_cast<std::size_t>(a) * n + b] != 0; }, half, accept,
      [&](int a, int b) { return close[static_cast<std::size_t>(a) * n + b]; });
  Json result = Json::array();
  for (const auto& p : out) result.push_back(Json::array({p.first, p.second}));
  return result;
}

Json createByeOrdersCommand(const Json& args) {
  ContextInput in(args);
  // Both orders come back as positions, so the helper below maps them to ids and keeps their
  // sequence. The second one goes out under the key nonStrict.
  auto [strict, loose] = SwissPairing::createByeOrders(in.context);
  auto ids = [&](const std::vector<int>& order) {
    Json out = Json::array();
    for (int i : order) out.push_back(in.entries[i]);
    return out;
  };
  return Json{{"strict", ids(strict)}, {"nonStrict", ids(loose)}};
}

// ---- pre-draw

Json roundStateJson(const SwissPreDraw::RoundState& s) {
  return Json{{"lastRound", s.lastRound}, {"currentRound", s.currentRound}};
}

Json isRoundCompletableCommand(const Json& args) {
  // Here entries serves only to build the history; the check itself works on free, running and the
  // optional fixed pair.
  const auto entries = idList(args, "entries");
  const auto free = idList(args, "free");
  const auto running = pairsArg(args, "running");
  std::optional<Pair> fixed;
  if (has(args, "fixed")) {
    // Wraps the single pair into a list of one so that pairsArg can check its shape. It either
    // throws or returns exactly one pair, so front() has an element to read.
    auto f = pairsArg(Json{{"fixed", Json::array({arg(args, "fixed")})}}, "fixed");
    fixed = f.front();
  }
  // The ids of the running matches are flattened so that the history covers them too. Together
  // with free this holds even when a caller passes ids that entries does not list.
  std::vector<Id> runningIds;
  for (const auto& p : running) {
    runningIds.push_back(p.first);
    runningIds.push_back(p.second);
  }
  DrawHistory history(joined({&entries, &free, &runningIds}), roundsArg(args), winnersArg(args));
  return SwissPreDraw::isRoundCompletable(fixed, free, running, history, numberArg(args, "window"));
}

Json getBestMatchCommand(const Json& args) {
  const auto entries = idList(args, "entries");
  const auto free = idList(args, "free");
  const auto running = pairsArg(args, "running");
  std::vector<Id> runningIds;
  for (const auto& p : running) {
    runningIds.push_back(p.first);
    runningIds.push_back(p.second);
  }
  // Built over the same union as in isRoundCompletableCommand, so that each id passed to the
  // search as free or running is part of the history.
  DrawHistory history(joined({&entries, &free, &runningIds}), roundsArg(args), winnersArg(args));
  auto best = SwissPreDraw::getBestMatch(free, numberArg(args, "maxDiff"), running, history, entries, styleArg(args));
  // Having no match to offer is a normal outcome and is answered with null, not with an error.
  if (!best) return nullptr;
  return Json::array({best->first, best->second});
}

Json roundCompleteCommand(const Json& args) {
  const DrawRounds rounds = roundsArg(args);
  // Has to come before the index is read: with no rounds the upper limit below would be -1 and the
  // range 0 to -1 would have no valid index.
  if (rounds.empty()) throw EngineError("roundIndex must name one of the rounds");
  const int index = intArg(args, "roundIndex", 0, static_cast<int>(rounds.size()) - 1);
  return SwissPreDraw::roundComplete(rounds, winnersArg(args), index);
}

// Every command is declared with its arguments: the registry checks their types before the
// command reads them.
void registerSwissDraw(bridge::Registry& registry) {
  // Adapts a command that takes plain JSON to the registry's signature by passing it the whole
  // argument object. The inner lambda holds run by value because it is stored in the registry and
  // called after this function has returned; the reference to registry is used only during
  // registration.
  auto add = [&registry](const char* name, std::string_view args, const char* result, bridge::Command run) {
    registry.add(bridge::command(name, args, result, [run](const bridge::Args& a) -> Json { return run(a.all()); }));
  };

  add("drawHistory.build", "entries?: ids, playersPerTeam?: int, rounds?: list, winners?: list", "DrawHistoryData",
      [](const Json& args) -> Json {
        // The number of players per team defaults to 1 and may go up to 64.
        return DrawHistory(idList(args, "entries"), roundsArg(args), winnersArg(args),
                           intArg(args, "playersPerTeam", 1, 64, 1))
            .toJson();
      });
  // The question marks make the arguments optional for the registry only. findMatchingCommand
  // itself rejects a missing or misshapen allowed list and checks the index ranges, and the other
  // commands test their own inputs in the same way.
  add("findMatching",
      "count?: int, strictBye?: bool, accept?: bool, allowed?: json, scores?: json, byeCandidates?: json, maxSteps?: "
      "int",
      "IndexMatching | 'infeasible' | 'cap-exceeded'", findMatchingCommand);
  add("dutchScoreGroups", "halfPoints?: list, position?: list",
      "{ places: Array<DutchPlace | null>; poolSize: number }", dutchScoreGroupsCommand);
  add("dutchDeviation", "poolSize?: int, a?: int, b?: int, places?: json", "number", dutchDeviationCommand);

  add("swissPairing.firstRound", "entries?: ids, style?: text", "DrawRound", [](const Json& args) -> Json {
    return roundToJson(SwissPairing::firstRound(idList(args, "entries"), styleArg(args)));
  });
  add("swissPairing.calculateSwissSystem", "entries?: ids, rounds?: list, winners?: list, options?: record",
      "DrawRound", calculateSwissSystemCommand);
  add("swissPairing.completeMatching",
      "entries?: ids, historyEntries?: ids, rounds?: list, winners?: list, options?: record", "SwissMatching | null",
      completeMatchingCommand);
  add("swissPairing.probeForcedBye",
      "window?: int, byeEntry?: json, maxSteps?: int, entries?: ids, rounds?: list, winners?: list, style?: text",
      "SwissMatchingResult", probeForcedByeCommand);
  add("swissPairing.searchWithByePreference",
      "byeOrder?: ids, window?: int, strict?: bool, entries?: ids, rounds?: list, winners?: list, style?: text",
      "SwissMatchingResult", searchWithByePreferenceCommand);
  add("swissPairing.improveStandingsCloseness",
      "accept?: bool, allowed?: json, closeness?: json, pairs?: json, halfPoints?: list", "Array<[number, number]>",
      improveStandingsClosenessCommand);
  add("swissPairing.isCompleteRound", "entries?: ids, round?: list", "json", [](const Json& args) -> Json {
    // The result of the call is not used. The command answers true whenever the call returns, so
    // an incomplete round can reach the caller only as an exception and never as false.
    SwissPairing::isCompleteRound(idList(args, "entries"), roundArg(args, "round"));
    return true;
  });
  add("swissPairing.getEntriesWithNoByes", "entries?: ids, rounds?: list", "string[]", [](const Json& args) -> Json {
    return SwissPairing::getEntriesWithNoByes(idList(args, "entries"), roundsArg(args));
  });
  add("swissPairing.sortMatchesByStandings", "entries?: ids, round?: list", "DrawRound", [](const Json& args) -> Json {
    // Sorting happens in place on this local copy, which is then returned; the entries supply the
    // standings order.
    DrawRound round = roundArg(args, "round");
    SwissPairing::sortMatchesByStandings(round, idList(args, "entries"));
    return roundToJson(round);
  });
  add("swissPairing.createByeOrders", "entries?: ids, rounds?: list, winners?: list, style?: text", "json",
      createByeOrdersCommand);
  add("swissPairing.buildGraph", "rounds?: list, winners?: list, options?: record, entries?: json", "PairingGraph",
      [](const Json& args) -> Json {
        // The one command here that reads its entries through debugEntriesArg, hence the json type
        // in its declaration: plain ids and {id, name} records are both accepted.
        return SwissDebugInfo::getSwissSigmaData(debugEntriesArg(args), roundsArg(args), winnersArg(args),
                                                 optionsArg(args));
      });

  add("swissPreDraw.getLastAndCurrentRound", "entries?: ids, rounds?: list", "json", [](const Json& args) -> Json {
    return roundStateJson(SwissPreDraw::getLastAndCurrentRound(idList(args, "entries"), roundsArg(args)));
  });
  add("swissPreDraw.roundComplete", "roundIndex?: int, rounds?: list, winners?: list", "boolean", roundCompleteCommand);
  add("swissPreDraw.getFreeEntries", "entries?: ids, rounds?: list, winners?: list", "string[]",
      [](const Json& args) -> Json {
        // Entries and rounds are parsed once into locals because they are needed twice: to work
        // out the last and current round, and to find the free entries for exactly that state.
        const auto entries = idList(args, "entries");
        const DrawRounds rounds = roundsArg(args);
        return SwissPreDraw::getFreeEntries(entries, rounds, winnersArg(args),
                                            SwissPreDraw::getLastAndCurrentRound(entries, rounds));
      });
  add("swissPreDraw.getPlayingMatches", "entries?: ids, rounds?: list, winners?: list", "json",
      [](const Json& args) -> Json {
        const auto entries = idList(args, "entries");
        const DrawRounds rounds = roundsArg(args);
        // The round state must come from the same rounds that are searched, as its round numbers
        // refer to that list.
        return pairsJson(SwissPreDraw::getPlayingMatches(rounds, winnersArg(args),
                                                         SwissPreDraw::getLastAndCurrentRound(entries, rounds)));
      });
  add("swissPreDraw.isRoundCompletable",
      "entries?: ids, free?: ids, window?: number, fixed?: json, running?: list, rounds?: list, winners?: list",
      "boolean", isRoundCompletableCommand);
  add("swissPreDraw.getBestMatch",
      "entries?: ids, free?: ids, maxDiff?: number, running?: list, rounds?: list, winners?: list, style?: text",
      "json", getBestMatchCommand);
  add("swissPreDraw.predrawMatch", "entries?: ids, rounds?: list, winners?: list, style?: text", "PreDrawResult | null",
      [](const Json& args) -> Json {
        return preDrawToJson(
            SwissPreDraw::predrawMatch(idList(args, "entries"), roundsArg(args), winnersArg(args), styleArg(args)));
      });
  add("swissPreDraw.getMissingEntriesForCurrentRound", "entries?: ids, rounds?: list", "string[]",
      [](const Json& args) -> Json {
        return SwissPreDraw::getMissingEntriesForCurrentRound(idList(args, "entries"), roundsArg(args));
      });

  add("swissMode.resolveStyle", "options?: record", "PairingStyle",
      [](const Json& args) -> Json { return SwissDraw::resolveStyle(optionsArg(args)); });
  add("swissMode.drawsWithLookahead", "entries?: ids, numRoundsPlanned?: json, rounds?: list", "boolean",
      [](const Json& args) -> Json {
        // Stays empty unless the argument is a number. Null or a value of another type means no
        // planned number of rounds and is not an error, which is why the argument is declared as
        // json.
        std::optional<double> planned;
        const Json& p = arg(args, "numRoundsPlanned");
        if (p.is_number()) planned = p.get<double>();
        return SwissDraw::drawsWithLookahead(idList(args, "entries"), roundsArg(args), planned);
      });

  // Running totals of the matching searches since the last reset: how many
  // searches ran, their steps, and how many a step cap ended.
  add("swissPairing.matchingCounters", "reset?: bool", "SwissSearchCounters", [](const Json& args) -> Json {
    // A copy, not a reference, taken before the reset: a call with reset returns the totals up to
    // now and the next one starts from zero. After three searches it reports 3, and a second call
    // right after it reports 0. With a reference the reset would wipe the values before they are
    // returned.
    const MatchingCounters c = matchingCounters();
    if (flagArg(args, "reset")) matchingCounters() = MatchingCounters{};
    return Json{{"searches", c.searches}, {"steps", c.steps}, {"capped", c.capped}};
  });
}

}  // namespace

}  // namespace zel::draw

namespace zel::bridge {

// The entry point for the rest of the program. registerSwissDraw sits in an unnamed namespace and
// can be called only from this source file.
void addSwissCommands(Registry& registry) { draw::registerSwissDraw(registry); }

}  // namespace zel::bridge
