// The `monster_dyp` and `last_one_standing` modes over the partner draws.
#include "modes/partner_mode.hpp"

#include <algorithm>

#include "modes/swiss_mode.hpp"
#include "util/errors.hpp"

namespace zel::modes {

using draw::fromModeRounds;
using draw::fromModeWinners;
using draw::toModePreDraw;
using draw::toModeRound;
using draw::toModeRounds;

// ---- monster dyp ---------------------------------------------------------------------------

bool MonsterDypMode::lateCheckInEnabled(const EntryIds&, const DrawRounds&, const Json&) { return true; }

// The player list handed on is entryIds followed by the new ids it does not hold yet. With
// entryIds {a, b} and newEntryIds {b, c} it becomes {a, b, c}, so b is not entered twice. The full
// newEntryIds list still goes along as a separate argument, and the result is converted back to
// the mode's own round type.
DrawRounds MonsterDypMode::lateCheckIn(const EntryIds& entryIds, const DrawRounds& rounds, const EntryIds& newEntryIds,
                                       const Json& options, const WinnerMatrix& winners) {
  // Works on a copy because entryIds is const; existing players keep their positions and newcomers
  // follow in the order given.
  std::vector<std::string> players = entryIds;
  for (const auto& p : newEntryIds)
    if (std::find(players.begin(), players.end(), p) == players.end()) players.push_back(p);
  return toModeRounds(draw::MonsterDypLateCheckIn::fillRunningRound(
      players, fromModeRounds(rounds), fromModeWinners(winners), newEntryIds, options, random()));
}

// The entry type is unnamed because it plays no part here. Rounds and winners are converted to the
// draw types going in and the result is converted coming out.
std::optional<PreDrawResult> MonsterDypMode::preDrawMatches(const EntryIds& entryIds, const DrawRounds& rounds,
                                                            const WinnerMatrix& winners, const std::string&,
                                                            const Json& options) {
  return toModePreDraw(
      draw::MonsterDypPreDraw::preDraw(entryIds, fromModeRounds(rounds), fromModeWinners(winners), options, random()));
}

// Turns the negative "no partial round" marker of getRoundState into an empty optional. Index 0 is
// a real answer, so callers must test whether the optional holds a value, not whether the number
// is zero.
std::optional<int> MonsterDypMode::partialRoundIndex(const EntryIds& entryIds, const DrawRounds& rounds) {
  auto state = draw::MonsterDypPreDraw::getRoundState(entryIds, fromModeRounds(rounds));
  if (state.partialRound < 0) return std::nullopt;
  return state.partialRound;
}

// A seed cannot start this mode, so the call throws whatever the arguments. Rounds come from
// newRound instead.
DrawRounds MonsterDypMode::initializeFromSeed(const Seed&, const Json&) { throw EngineError(kNoSeedMessage); }

// Finishes a partly drawn round if getRoundState finds one, and otherwise draws a whole new round.
// Either way the returned list holds exactly one round, and the winners are not consulted.
DrawRounds MonsterDypMode::newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix&,
                                    const Json& options, const std::string&, const EntryMetaMap&) {
  auto drawRounds = fromModeRounds(rounds);
  auto state = draw::MonsterDypPreDraw::getRoundState(entryIds, drawRounds);
  // This check has to come before the full draw, or a new round would be drawn while an earlier
  // one is still partial. When drawRest yields nothing, the list holds one round without matches
  // rather than being empty.
  if (state.partialRound >= 0) {
    auto rest = draw::MonsterDypPreDraw::drawRest(entryIds, drawRounds, state, options, random());
    return {toModeRound(rest ? rest->matches : draw::DrawRound{})};
  }
  const int teamSize = draw::teamSizeOption(options);
  // Both conditions must hold: the option asks for a draw without byes, and the number of entries
  // allows one for this team size.
  const bool flexible = draw::optionFlag(options, "preventByes") &&
                        draw::TeamDraw::canDrawWithoutByes(static_cast<int>(entryIds.size()), teamSize);
  return {toModeRound(draw::TeamDraw::calculateRound(entryIds, drawRounds, teamSize, flexible, random()))};
}

// ---- last one standing ------------------------------------------------------------------------

bool LastOneStandingMode::lateCheckInEnabled(const EntryIds&, const DrawRounds&, const Json&) { return true; }

// Reads the lives from the rows that carry a number and skips the others; rows holding 2, a text
// and 1 give {2, 1}. Input that is not an array gives an empty list, which is still passed to
// calculateLivesOffset.
Json LastOneStandingMode::createLateCheckInMeta(const Json& standingsRows, const Json& options) {
  std::vector<double> lives;
  if (standingsRows.is_array())
    for (const auto& row : standingsRows)
      if (row.is_object() && row.contains("lives") && row.at("lives").is_number())
        lives.push_back(row.at("lives").get<double>());
  // Without the option the limit is 3 lost matches. A fractional value is cut towards zero, so 2.9
  // counts as 2.
  auto maxLost = draw::optionalNumber(options, "maxLostMatches");
  const int maxLostMatches = maxLost ? static_cast<int>(*maxLost) : 3;
  return Json{{"maxLostMatchesOffset", draw::MonsterDypDraw::calculateLivesOffset(lives, maxLostMatches)}};
}

// Drops paused rows and rows whose lives are used up, keeping the order of the rest. Of rows with
// lives 2, 0 and none at all, the first and third stay; a paused row goes even with lives left.
Json LastOneStandingMode::filterStandings(const Json& standingsRows) {
  Json rows = Json::array();
  if (!standingsRows.is_array()) return rows;
  for (const auto& row : standingsRows) {
    if (row.value("paused", false)) continue;
    // A row without a lives value has not been rated yet and keeps its place.
    if (row.contains("lives") && row.at("lives").is_number() && row.at("lives").get<double>() <= 0) continue;
    rows.push_back(row);
  }
  return rows;
}

// Draws the next round early by calling newRound, so the pre-draw follows the same entry type
// choice as a regular round. It gives nothing before the first round exists or while the last one
// is still being played.
std::optional<PreDrawResult> LastOneStandingMode::preDrawMatches(const EntryIds& entryIds, const DrawRounds& rounds,
                                                                 const WinnerMatrix& winners,
                                                                 const std::string& entryType, const Json& options) {
  if (rounds.empty()) return std::nullopt;
  if (!draw::MonsterDypDraw::lastRoundComplete(fromModeRounds(rounds), fromModeWinners(winners))) return std::nullopt;
  DrawRounds next = newRound(entryIds, rounds, winners, options, entryType, {});
  PreDrawResult result;
  if (!next.empty()) result.matches = next.front();
  // Rounds count from 0, so the size of the list is the index of the round to come: after three
  // rounds it is 3.
  result.roundIndex = static_cast<int>(rounds.size());
  return result;
}

DrawRounds LastOneStandingMode::initializeFromSeed(const Seed&, const Json&) { throw EngineError(kNoSeedMessage); }

// The entry type alone picks the draw: "monster_dyp" takes the partner draw and any other value
// the team draw. Options and winners are ignored, so a change in either has no effect here.
DrawRounds LastOneStandingMode::newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix&,
                                         const Json&, const std::string& entryType, const EntryMetaMap&) {
  auto drawRounds = fromModeRounds(rounds);
  if (entryType == "monster_dyp")
    return {toModeRound(draw::MonsterDypDraw::calculateMonsterDypRound(entryIds, drawRounds, random()))};
  return {toModeRound(draw::LastOneStandingDraw::calculateTeamModeRound(entryIds, drawRounds, random()))};
}

// The key is the same constant that the class constructor passes to TournamentMode; change the two
// together.
ZEL_REGISTER_MODE(MONSTER_DYP, MonsterDypMode);
ZEL_REGISTER_MODE(LAST_ONE_STANDING, LastOneStandingMode);

}  // namespace zel::modes
