// Bridge commands of the partner draws (DYP and Monster DYP teams, last one
// standing, their ratings, pre-draws and late check-in).
//
// A history argument is {entries, rounds, winners, playersPerTeam = 1}, built
// like drawHistory.build; the players a command names are added to it, so
// every player has its statistics. Commands that draw at random take an
// optional "seed" (repeatable draws); without it the unseeded source is used.
//
//   drawRating.<getAgainstRating | getTeamRating | getMatchRating | getRoundRating |
//               countRepeatedPartnerPairs | getMatchSimilarityScore |
//               getMatchToRoundSimilarityScore | getFairnessForMatch | getFairnessForRound>
//   teamDraw.<calculateRound | firstRound | createTeamsFromPlayerList | findBestRoundCombination |
//             calculateByePenalty | repairRepeatedPartnerPairs | optimizeMatchPairings |
//             canDrawWithoutByes | createMatches>
//   monsterDypDraw.<calculateMonsterDypRound | createOneOnOneRound | calculateLivesOffset | lastRoundComplete>
//   lastOneStandingDraw.<calculateTeamModeRound | createFirstRound | getTeamsForRound |
//                        findBestRoundCombination | getRoundRating>
//   monsterDypPreDraw.<preDraw | getRoundState | roundComplete | playersInRound | drawRest |
//                      predrawMatch | findBestMatch | selectByeCandidates>
//   monsterDypLateCheckIn.fillRunningRound {players, rounds, winners, newPlayers, options, seed}
#include <memory>
#include <set>

#include "bridge/command.hpp"
#include "bridge/draw_args.hpp"
#include "bridge/registry.hpp"
#include "modes/partner_draw.hpp"
#include "modes/swiss_history.hpp"
#include "util/limits.hpp"

namespace zel::draw {

namespace {

using namespace bridgeargs;

// Upper bound for both `teamSize` and the history's `playersPerTeam`, so that the two accept the
// same range, starting at 1.
constexpr int kMaxTeamSize = limits::kMaxTeamSize;

// Appends the ids of `more` that are not there yet and keeps the order of both lists: [a, b] with
// [b, c, c] gives [a, b, c]. `base` is a copy, so the caller's list stays unchanged. Repeats
// already inside `base` are kept, as only additions are tested.
std::vector<Id> unionOf(std::vector<Id> base, const std::vector<Id>& more) {
  std::set<Id> seen(base.begin(), base.end());
  for (const auto& id : more)
    if (seen.insert(id).second) base.push_back(id);
  return base;
}

// Turns a JSON list of ids into a team in the given order. `what` is the argument name used in the
// error text. The element type is tested before the conversion, so a wrong element is reported as
// an EngineError with that name and not as an error of the JSON library. An empty list gives an
// empty team.
Team teamJson(const Json& j, const char* what) {
  if (!j.is_array()) throw EngineError(std::string(what) + " must be a list of player ids");
  Team t;
  for (const auto& p : j) {
    if (!p.is_string()) throw EngineError(std::string(what) + " must be a list of player ids");
    t.push_back(p.get<std::string>());
  }
  return t;
}

Team teamArg(const Json& args, const char* key) { return teamJson(arg(args, key), key); }

// Reads a list of teams and refuses one longer than kMaxListSize before converting any of it.
// Errors inside a team carry the key of the outer list, so a number among the ids of `teams` is
// reported as "teams must be a list of player ids".
Teams teamsArg(const Json& args, const char* key = "teams") {
  const Json& list = arg(args, key);
  if (!list.is_array() || list.size() > static_cast<std::size_t>(kMaxListSize))
    throw EngineError(std::string(key) + " must be a list of teams");
  Teams out;
  for (const auto& t : list) out.push_back(teamJson(t, key));
  return out;
}

// Flattens the teams in order. A player who is in two teams appears twice, which does no harm
// where the result is used: historyArg passes it through unionOf, which adds an id once.
std::vector<Id> playersOfTeams(const Teams& teams) {
  std::vector<Id> out;
  for (const auto& t : teams) out.insert(out.end(), t.begin(), t.end());
  return out;
}

// Collects what defined() gives for the sides of the match, side by side in their order, for use
// as the `extra` players of historyArg.
std::vector<Id> playersOfMatch(const DrawMatch& m) {
  std::vector<Id> out;
  for (const auto& s : m) {
    auto d = s.defined();
    out.insert(out.end(), d.begin(), d.end());
  }
  return out;
}

// The history argument, over its entries plus `extra`.
DrawHistory historyArg(const Json& args, const std::vector<Id>& extra) {
  // `history` is declared as plain json in the commands, so its shape is checked here and not by
  // the declared type.
  const Json& h = arg(args, "history");
  if (!h.is_object()) throw EngineError("history must be {entries, rounds, winners, playersPerTeam}");
  // Rounds and winners are taken from inside `history`, not from the command's own arguments. A
  // command such as teamDraw.findBestRoundCombination therefore has two round lists, and the
  // caller must keep them consistent. With history entries [a, b] and extra [b, c] the history
  // covers [a, b, c]; the extra players come last.
  return DrawHistory(unionOf(idList(h, "entries"), extra), roundsArg(h), winnersArg(h),
                     intArg(h, "playersPerTeam", 1, kMaxTeamSize, 1));
}

// Range 1 to kMaxTeamSize. Unlike playersPerTeam in historyArg, no default is given to intArg.
int teamSizeArg(const Json& args) { return intArg(args, "teamSize", 1, kMaxTeamSize); }

// Keeps "no last round" apart from a round without matches: a missing argument gives nullopt,
// which the rating commands turn into a null pointer.
std::optional<DrawRound> lastRoundArg(const Json& args) {
  if (!has(args, "lastRound")) return std::nullopt;
  return roundArg(args, "lastRound");
}

// Starts from an explicit array so that an empty list of teams becomes [] and not null.
Json teamsJson(const Teams& teams) {
  Json out = Json::array();
  for (const auto& t : teams) out.push_back(t);
  return out;
}

Json partnerRoundJson(const MonsterDypPreDraw::RoundState& s) {
  return Json{{"runningRound", s.runningRound}, {"partialRound", s.partialRound}, {"nextRound", s.nextRound}};
}

// The accepted index depends on the rounds passed along: three rounds allow 0 to 2. Without rounds
// the range would be 0 to -1, so that case gets its own error first.
int roundIndexIn(const Json& args, const DrawRounds& rounds) {
  if (rounds.empty()) throw EngineError("roundIndex must name one of the rounds");
  return intArg(args, "roundIndex", 0, static_cast<int>(rounds.size()) - 1);
}

// Every command is declared with its arguments: the registry checks their types before the
// command reads them.
void registerPartnerDraw(bridge::Registry& registry) {
  // Adapts the handlers below, which take the whole argument object and look values up by key, to
  // the bridge's Args. The registered lambda holds its own copy of `run`. The reference to the
  // registry is captured by `add` alone, which is used only during this function, so nothing
  // registered refers to a local variable.
  auto add = [&registry](const char* name, std::string_view args, const char* result, bridge::Command run) {
    registry.add(bridge::command(name, args, result, [run](const bridge::Args& a) -> Json { return run(a.all()); }));
  };

  // ---- ratings
  add("drawRating.getAgainstRating", "match?: list, history?: json", "number", [](const Json& args) -> Json {
    // Read before the history because its players are needed to extend it: a player of the match
    // who is missing from history.entries is added.
    const DrawMatch match = matchArg(args, "match");
    return DrawRating::getAgainstRating(historyArg(args, playersOfMatch(match)), match);
  });
  add("drawRating.getTeamRating", "team?: list, lastRound?: json", "number", [](const Json& args) -> Json {
    // The round is kept in a local variable because getTeamRating gets a pointer into it; it has
    // to live until the rating has returned.
    auto last = lastRoundArg(args);
    return DrawRating::getTeamRating(last ? &*last : nullptr, teamArg(args, "team"));
  });
  add("drawRating.getMatchRating", "match?: list, history?: json, lastRound?: json", "number",
      [](const Json& args) -> Json {
        // As in getTeamRating, the optional must outlive the pointer taken from it in the call
        // below.
        auto last = lastRoundArg(args);
        const DrawMatch match = matchArg(args, "match");
        return DrawRating::getMatchRating(historyArg(args, playersOfMatch(match)), last ? &*last : nullptr, match);
      });
  add("drawRating.getRoundRating", "teams?: list, history?: json, lastRound?: json", "number",
      [](const Json& args) -> Json {
        auto last = lastRoundArg(args);
        // Kept in a variable as it is used twice: as the teams to rate and, flattened, as the
        // players the history must cover.
        const Teams teams = teamsArg(args);
        return DrawRating::getRoundRating(historyArg(args, playersOfTeams(teams)), teams, last ? &*last : nullptr);
      });
  add("drawRating.countRepeatedPartnerPairs", "teams?: list, history?: json", "number", [](const Json& args) -> Json {
    const Teams teams = teamsArg(args);
    return DrawRating::countRepeatedPartnerPairs(historyArg(args, playersOfTeams(teams)), teams);
  });
  add("drawRating.getMatchSimilarityScore", "a?: list, b?: list", "number", [](const Json& args) -> Json {
    return DrawRating::getMatchSimilarityScore(matchArg(args, "a"), matchArg(args, "b"));
  });
  add("drawRating.getMatchToRoundSimilarityScore", "round?: list, match?: list", "number",
      [](const Json& args) -> Json {
        // The function takes the match first and the round second, the reverse of the declared
        // argument order.
        return DrawRating::getMatchToRoundSimilarityScore(matchArg(args, "match"), roundArg(args, "round"));
      });
  // The players of side A followed by those of side B, split in the middle.
  add("drawRating.getFairnessForMatch", "ranking?: ids, players?: list", "number", [](const Json& args) -> Json {
    const Team players = teamArg(args, "players");
    // Integer division, so with an odd count side B gets the additional player: [a, b, c, d]
    // splits into [a, b] and [c, d], while [a, b, c, d, e] splits into [a, b] and [c, d, e]. A
    // single player leaves side A empty.
    const std::size_t half = players.size() / 2;
    return DrawRating::getFairnessForMatch(Team(players.begin(), players.begin() + half),
                                           Team(players.begin() + half, players.end()), idList(args, "ranking", false));
  });
  add("drawRating.getFairnessForRound", "ranking?: ids, teams?: list", "number", [](const Json& args) -> Json {
    return DrawRating::getFairnessForRound(teamsArg(args), idList(args, "ranking", false));
  });

  // ---- team draw
  add("teamDraw.calculateRound", "players?: ids, flexible?: bool, rounds?: list, seed?: int, teamSize?: int",
      "DrawRound", [](const Json& args) -> Json {
        // The source belongs to this one call, so the same seed with the same arguments repeats
        // the draw, and no draw state has to be kept under a handle as for drawMode. It is created
        // in its own statement, so a bad seed is reported first. The other arguments are read
        // inside the call expression, where C++ does not fix the order; with two bad ones, either
        // error may come.
        auto random = randomArg(args);
        return roundToJson(TeamDraw::calculateRound(idList(args, "players"), roundsArg(args), teamSizeArg(args),
                                                    flagArg(args, "flexible"), *random));
      });
  add("teamDraw.firstRound", "players?: ids, flexible?: bool, teamSize?: int", "DrawRound",
      [](const Json& args) -> Json {
        // Takes neither earlier rounds nor a random source, which is why the command declares no
        // `rounds` and no `seed`.
        return roundToJson(TeamDraw::firstRound(idList(args, "players"), teamSizeArg(args), flagArg(args, "flexible")));
      });
  add("teamDraw.createTeamsFromPlayerList", "players?: ids, flexible?: bool, teamSize?: int", "Team[]",
      [](const Json& args) -> Json {
        return teamsJson(
            TeamDraw::createTeamsFromPlayerList(idList(args, "players"), teamSizeArg(args), flagArg(args, "flexible")));
      });
  add("teamDraw.findBestRoundCombination",
      "players?: ids, flexible?: bool, rounds?: list, seed?: int, history?: json, teamSize?: int", "RoundCombination",
      [](const Json& args) -> Json {
        auto random = randomArg(args);
        // Used twice below: the players to draw are also added to the history, so that a player
        // who is new in this round can be looked up there.
        const auto players = idList(args, "players");
        auto c = TeamDraw::findBestRoundCombination(historyArg(args, players), players, roundsArg(args),
                                                    teamSizeArg(args), flagArg(args, "flexible"), *random);
        // The combination is split into the teams that play and the players who rest; both keys
        // are part of the declared RoundCombination.
        return Json{{"teams", teamsJson(c.teams)}, {"resting", c.resting}};
      });
  add("teamDraw.calculateByePenalty",
      "players?: ids, byePlayers?: ids, roundNumber?: int, history?: json, teamSize?: int", "number",
      [](const Json& args) -> Json {
        const auto players = idList(args, "players");
        const auto byePlayers = idList(args, "byePlayers");
        // The history covers players and byePlayers together, so a bye player missing from
        // `players` still has statistics. The player list itself is passed on unmerged: with
        // players [a, b] and byePlayers [b, c] the history gets a, b and c, but the calculation
        // still sees [a, b] as the players. Negative round numbers are accepted, down to -1000000.
        return TeamDraw::calculateByePenalty(byePlayers, historyArg(args, unionOf(players, byePlayers)), players,
                                             intArg(args, "roundNumber", -1000000, 1000000), teamSizeArg(args));
      });
  add("teamDraw.repairRepeatedPartnerPairs", "teams?: list, history?: json", "Team[]", [](const Json& args) -> Json {
    // The teams are read first because their players extend the history; the command answers with
    // the list returned by the repair.
    const Teams teams = teamsArg(args);
    return teamsJson(TeamDraw::repairRepeatedPartnerPairs(teams, historyArg(args, playersOfTeams(teams))));
  });
  add("teamDraw.optimizeMatchPairings", "teams?: list, history?: json", "Team[]", [](const Json& args) -> Json {
    // Same pattern as repairRepeatedPartnerPairs: the teams are both the input of the optimization
    // and the source of the history's additional players.
    const Teams teams = teamsArg(args);
    return teamsJson(TeamDraw::optimizeMatchPairings(teams, historyArg(args, playersOfTeams(teams))));
  });
  add("teamDraw.canDrawWithoutByes", "count?: int, teamSize?: int", "boolean", [](const Json& args) -> Json {
    // Works on a head count instead of a player list. Zero is accepted, and the upper limit is the
    // one that applies to lists.
    return TeamDraw::canDrawWithoutByes(intArg(args, "count", 0, kMaxListSize), teamSizeArg(args));
  });
  add("teamDraw.createMatches", "teams?: list", "DrawRound",
      [](const Json& args) -> Json { return roundToJson(TeamDraw::createMatches(teamsArg(args))); });

  // ---- monster dyp and last one standing
  add("monsterDypDraw.calculateMonsterDypRound", "players?: ids, rounds?: list, seed?: int", "DrawRound",
      [](const Json& args) -> Json {
        // The seed works as in teamDraw.calculateRound. There is no teamSize argument, as
        // calculateMonsterDypRound does not take one.
        auto random = randomArg(args);
        return roundToJson(MonsterDypDraw::calculateMonsterDypRound(idList(args, "players"), roundsArg(args), *random));
      });
  add("monsterDypDraw.createOneOnOneRound", "players?: ids, roundIndex?: int", "DrawRound",
      [](const Json& args) -> Json {
        // The index need not match an existing round, because no rounds are passed. The limit of
        // 1000000000 still fits in a 32-bit int.
        return roundToJson(
            MonsterDypDraw::createOneOnOneRound(idList(args, "players"), intArg(args, "roundIndex", 0, 1000000000)));
      });
  add("monsterDypDraw.calculateLivesOffset", "maxLostMatches?: int, lives?: json", "number",
      [](const Json& args) -> Json {
        // Declared as json, so the registry does not ensure a list; this check and the one in the
        // loop do.
        const Json& list = arg(args, "lives");
        if (!list.is_array()) throw EngineError("lives must be a list of numbers");
        std::vector<double> lives;
        for (const auto& l : list) {
          // The type test must come first, because get<double>() on a non-number throws the JSON
          // library's own error. Values from -1000000 to 1000000 pass, both ends included; 1000001
          // is refused. Fractions are allowed, and an empty list reaches calculateLivesOffset as
          // an empty vector.
          if (!l.is_number() || !std::isfinite(l.get<double>()) || std::fabs(l.get<double>()) > 1e6)
            throw EngineError("lives must be a list of numbers");
          lives.push_back(l.get<double>());
        }
        return MonsterDypDraw::calculateLivesOffset(lives, intArg(args, "maxLostMatches", -1000000, 1000000));
      });
  add("monsterDypDraw.lastRoundComplete", "rounds?: list, winners?: list", "boolean",
      [](const Json& args) -> Json { return MonsterDypDraw::lastRoundComplete(roundsArg(args), winnersArg(args)); });

  add("lastOneStandingDraw.calculateTeamModeRound", "entries?: ids, rounds?: list, seed?: int", "DrawRound",
      [](const Json& args) -> Json {
        // Last one standing names its list `entries` where the monster DYP commands say `players`;
        // apart from that the command is built like calculateMonsterDypRound.
        auto random = randomArg(args);
        return roundToJson(
            LastOneStandingDraw::calculateTeamModeRound(idList(args, "entries"), roundsArg(args), *random));
      });
  add("lastOneStandingDraw.createFirstRound", "entries?: ids", "DrawRound", [](const Json& args) -> Json {
    return roundToJson(LastOneStandingDraw::createFirstRound(idList(args, "entries")));
  });
  add("lastOneStandingDraw.getTeamsForRound", "entries?: ids, history?: json", "string[]",
      [](const Json& args) -> Json {
        const auto entries = idList(args, "entries");
        // The same entries are drawn and added to the history, so the two cannot differ in whom
        // they know.
        return LastOneStandingDraw::getTeamsForRound(entries, historyArg(args, entries));
      });
  add("lastOneStandingDraw.findBestRoundCombination", "players?: ids, entries?: ids, seed?: int, history?: json",
      "string[]", [](const Json& args) -> Json {
        auto random = randomArg(args);
        const auto players = idList(args, "players");
        const auto entries = idList(args, "entries");
        // The history takes the entries first and then the players not among them, while the draw
        // itself gets players before entries. With players [c, a], entries [a, b] and no history
        // entries, the history covers [a, b, c].
        return LastOneStandingDraw::findBestRoundCombination(players, entries,
                                                             historyArg(args, unionOf(entries, players)), *random);
      });
  add("lastOneStandingDraw.getRoundRating", "order?: ids, history?: json", "number", [](const Json& args) -> Json {
    // `order` is the sequence to be rated, so it is passed on as given; the history uses it merely
    // as a set of players to add.
    const auto order = idList(args, "order");
    return LastOneStandingDraw::getRoundRating(order, historyArg(args, order));
  });

  // ---- monster dyp pre-draw and late check-in
  add("monsterDypPreDraw.preDraw", "players?: ids, rounds?: list, winners?: list, options?: record, seed?: int",
      "PreDrawResult | null", [](const Json& args) -> Json {
        // Created before the call so that the object lives until the result has been converted.
        auto random = randomArg(args);
        return preDrawToJson(MonsterDypPreDraw::preDraw(idList(args, "players"), roundsArg(args), winnersArg(args),
                                                        optionsArg(args), *random));
      });
  add("monsterDypPreDraw.getRoundState", "players?: ids, rounds?: list", "MonsterDypRoundState",
      [](const Json& args) -> Json {
        return partnerRoundJson(MonsterDypPreDraw::getRoundState(idList(args, "players"), roundsArg(args)));
      });
  add("monsterDypPreDraw.roundComplete", "rounds?: list, winners?: list, roundIndex?: int", "boolean",
      [](const Json& args) -> Json {
        // Read before the index because roundIndexIn derives the allowed range from the number of
        // rounds.
        const DrawRounds rounds = roundsArg(args);
        return MonsterDypPreDraw::roundComplete(rounds, winnersArg(args), roundIndexIn(args, rounds));
      });
  add("monsterDypPreDraw.playersInRound", "round?: list", "string[]",
      [](const Json& args) -> Json { return MonsterDypPreDraw::playersInRound(roundArg(args, "round")); });
  add("monsterDypPreDraw.drawRest", "players?: ids, rounds?: list, options?: record, seed?: int",
      "PreDrawResult | null", [](const Json& args) -> Json {
        auto random = randomArg(args);
        // Players and rounds are kept in variables since they are needed twice, for the round
        // state and for the draw itself.
        const auto players = idList(args, "players");
        const DrawRounds rounds = roundsArg(args);
        // The round state is worked out here from the same players and rounds and is not accepted
        // from the caller, so it cannot contradict them.
        return preDrawToJson(MonsterDypPreDraw::drawRest(
            players, rounds, MonsterDypPreDraw::getRoundState(players, rounds), optionsArg(args), *random));
      });
  add("monsterDypPreDraw.predrawMatch", "players?: ids, rounds?: list, winners?: list, options?: record, seed?: int",
      "PreDrawResult | null", [](const Json& args) -> Json {
        auto random = randomArg(args);
        const auto players = idList(args, "players");
        const DrawRounds rounds = roundsArg(args);
        // Like drawRest, this derives the round state from its own arguments, but it also passes
        // the winners on.
        return preDrawToJson(MonsterDypPreDraw::predrawMatch(players, rounds, winnersArg(args),
                                                             MonsterDypPreDraw::getRoundState(players, rounds),
                                                             optionsArg(args), *random));
      });
  add("monsterDypPreDraw.findBestMatch",
      "free?: ids, players?: ids, runningRound?: json, seed?: int, history?: json, teamSize?: int", "MatchSides | null",
      [](const Json& args) -> Json {
        auto random = randomArg(args);
        const auto free = idList(args, "free");
        const auto players = idList(args, "players");
        // The running round is optional. It is held in a local variable because findBestMatch gets
        // a pointer to it, or null when the argument is absent.
        auto running = has(args, "runningRound") ? std::optional<DrawRound>(roundArg(args, "runningRound"))
                                                 : std::optional<DrawRound>();
        // Both lists go into the history, so a free player who is missing from `players` has
        // statistics too. `free` and `players` themselves are passed on separately and unmerged.
        auto match = MonsterDypPreDraw::findBestMatch(free, players, historyArg(args, unionOf(players, free)),
                                                      running ? &*running : nullptr, teamSizeArg(args), *random);
        // Finding no match is a normal outcome and is answered with null; the result must be
        // tested before it is dereferenced below.
        if (!match) return nullptr;
        return matchToJson(*match);
      });
  add("monsterDypPreDraw.selectByeCandidates",
      "candidates?: ids, players?: ids, count?: int, roundNumber?: int, seed?: int, history?: json, teamSize?: int",
      "string[]", [](const Json& args) -> Json {
        auto random = randomArg(args);
        const auto candidates = idList(args, "candidates");
        const auto players = idList(args, "players");
        // `count` is checked against the general list limit and not against the number of
        // candidates. The history is extended by players and candidates together, but the
        // selection gets the two lists as they were sent.
        return MonsterDypPreDraw::selectByeCandidates(
            candidates, intArg(args, "count", 0, kMaxListSize), historyArg(args, unionOf(players, candidates)), players,
            intArg(args, "roundNumber", -1000000, 1000000), teamSizeArg(args), *random);
      });
  add("monsterDypLateCheckIn.fillRunningRound",
      "newPlayers?: ids, players?: ids, rounds?: list, winners?: list, options?: record, seed?: int", "DrawRounds",
      [](const Json& args) -> Json {
        auto random = randomArg(args);
        // Needed twice below: merged into the player list and again as the list of newcomers.
        const auto newPlayers = idList(args, "newPlayers");
        // The caller may leave the newcomers out of `players`, because they are merged in here:
        // players [a, b] with newPlayers [b, c] gives [a, b, c]. They are also passed on their
        // own, as the merged list no longer shows who is new. drawMode.lateCheckIn differs in that
        // it leaves its two lists unmerged.
        return roundsToJson(MonsterDypLateCheckIn::fillRunningRound(unionOf(idList(args, "players"), newPlayers),
                                                                    roundsArg(args), winnersArg(args), newPlayers,
                                                                    optionsArg(args), *random));
      });
}

}  // namespace

}  // namespace zel::draw

namespace zel::bridge {

// Links the bridge namespace to the registration above, which has internal linkage and can be
// named only within this file.
void addPartnerCommands(Registry& registry) { draw::registerPartnerDraw(registry); }

}  // namespace zel::bridge
