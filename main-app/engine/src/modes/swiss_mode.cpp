/*
 * Draws swiss rounds one at a time and adapts that draw to the tournament framework. The mode
 * methods at the end convert the framework's rounds and winners to the draw's own types, call the
 * static draw functions and convert the answer back; no state is kept between calls. Most draw
 * functions first ask for the last and the current round index, where a negative index stands for
 * no such round, and decide from these two whether to fill a round, start the next one or draw
 * nothing. The pairing itself is left to SwissPairing, and single matches during a running round
 * to SwissPreDraw.
 */
#include "modes/swiss_mode.hpp"

#include <cmath>
#include <set>

#include "util/errors.hpp"

namespace zel::draw {

namespace {

// Empty slots are skipped, while the lone side of a bye counts as placed like any other.
std::set<Id> idsOf(const DrawRound& round) {
  std::set<Id> out;
  for (const auto& match : round)
    for (const auto& side : match)
      for (const auto& id : side.ids)
        if (id) out.insert(*id);
  return out;
}

}  // namespace

// A missing, non-string or empty option falls back to the default. Other text is passed on
// unchecked; parsePairingStyle reads everything except "dutch" as monrad.
std::string SwissDraw::resolveStyle(const Json& options) {
  if (options.is_object()) {
    auto it = options.find("pairingStyle");
    if (it != options.end() && it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
  }
  return defaultStyle;
}

// Round indices are zero-based, so with 5 planned rounds index 3 gives 3 < 4 and looks ahead,
// while index 4, the last round, does not. Without a finite plan there may always be another
// round, so the lookahead stays on.
bool SwissDraw::drawsWithLookahead(const std::vector<Id>& entries, const DrawRounds& rounds,
                                   std::optional<double> numRoundsPlanned) {
  if (!numRoundsPlanned || !std::isfinite(*numRoundsPlanned)) return true;
  auto state = SwissPreDraw::getLastAndCurrentRound(entries, rounds);
  const int drawn = state.currentRound >= 0 ? state.currentRound : state.lastRound + 1;
  return drawn < *numRoundsPlanned - 1;
}

std::optional<int> SwissDraw::partialRoundIndex(const std::vector<Id>& entries, const DrawRounds& rounds) {
  auto state = SwissPreDraw::getLastAndCurrentRound(entries, rounds);
  if (state.currentRound < 0) return std::nullopt;
  return state.currentRound;
}

// Returns a single round. If the current round is already partly drawn, it holds only the matches
// for entries not yet placed there, so the caller must add them to the existing ones.
DrawRounds SwissDraw::newRound(const std::vector<Id>& entries, const DrawRounds& rounds, const WinnerMatrix& winners,
                               const Json& options) {
  auto state = SwissPreDraw::getLastAndCurrentRound(entries, rounds);
  std::vector<Id> toPair = entries;
  if (state.currentRound >= 0) {
    std::set<Id> placed = idsOf(rounds[state.currentRound]);
    toPair.clear();
    for (const auto& id : entries)
      if (!placed.count(id)) toPair.push_back(id);
  }
  SwissPairing::Options o;
  o.style = parsePairingStyle(resolveStyle(options));
  // The lookahead gets the full list even when only the rest is paired, because the following
  // round has to be possible for everyone. Leaving allEntries unset turns the lookahead off.
  if (drawsWithLookahead(entries, rounds, optionalNumber(options, "numRoundsPlanned"))) o.allEntries = entries;
  return {SwissPairing::calculateSwissSystem(toPair, rounds, winners, o)};
}

std::optional<PreDrawResult> SwissDraw::preDrawMatches(const std::vector<Id>& entries, const DrawRounds& rounds,
                                                       const WinnerMatrix& winners, const Json& options) {
  auto state = SwissPreDraw::getLastAndCurrentRound(entries, rounds);
  if (state.lastRound < 0) return std::nullopt;
  // Only the round directly after the last one may be filled: with last round 2, a current round 3
  // passes and 4 gives nothing.
  if (state.currentRound >= 0 && state.currentRound != state.lastRound + 1) return std::nullopt;
  // With all results of the last round in, nothing has to be predicted and the whole remaining
  // round is drawn at once.
  if (SwissPreDraw::roundComplete(rounds, winners, state.lastRound)) {
    auto planned = optionalNumber(options, "numRoundsPlanned");
    // The plan is used up once the last planned round has its matches: with 5 planned rounds and 8
    // entries, a fifth round of 4 matches ends the drawing, but one of 3 is still filled up.
    if (planned && std::isfinite(*planned) && static_cast<double>(rounds.size()) >= *planned &&
        rounds.back().size() >= entries.size() / 2)
      return std::nullopt;
    DrawRounds drawn = newRound(entries, rounds, winners, options);
    PreDrawResult result;
    if (!drawn.empty()) result.matches = drawn.front();
    result.roundIndex = state.currentRound >= 0 ? state.currentRound : state.lastRound + 1;
    return result;
  }
  return SwissPreDraw::predrawMatch(entries, rounds, winners, parsePairingStyle(resolveStyle(options)));
}

bool SwissDraw::lateCheckInEnabled(const std::vector<Id>& entries, const DrawRounds& rounds) {
  auto state = SwissPreDraw::getLastAndCurrentRound(entries, rounds);
  return state.lastRound <= 0 && state.currentRound <= 1;
}

// Changes only the first round, in a copy. Byes are filled first, then newcomers are paired in
// list order and an odd one gets a bye: A-B and C alone with newcomers X, Y, Z, W become A-B, C-X,
// Y-Z and W alone.
DrawRounds SwissDraw::lateCheckIn(const std::vector<Id>& entries, const DrawRounds& rounds,
                                  const std::vector<Id>& newcomers) {
  DrawRounds out = rounds;
  if (out.empty()) return out;
  std::size_t next = 0;
  DrawRound& first = out.front();
  for (auto& match : first) {
    if (next >= newcomers.size()) break;
    if (match.size() == 1) match.push_back(DrawSide::entry(newcomers[next++]));
  }
  for (; next + 1 < newcomers.size(); next += 2)
    first.push_back({DrawSide::entry(newcomers[next]), DrawSide::entry(newcomers[next + 1])});
  if (next < newcomers.size()) first.push_back({DrawSide::entry(newcomers[next])});
  return out;
}

// An empty side becomes one empty slot, and isList marks player lists, so toModeSide can restore
// all three forms.
DrawSide fromModeSide(const modes::Side& side) {
  if (side.isEntry()) return DrawSide::entry(side.entryId());
  DrawSide s;
  if (side.isEmpty()) {
    s.ids.push_back(std::nullopt);
    return s;
  }
  s.isList = true;
  s.ids = side.playerSlots();
  return s;
}

// The list test must come first, otherwise a player list whose first slot is empty would turn into
// an empty side.
modes::Side toModeSide(const DrawSide& side) {
  if (side.isList) return modes::Side(modes::PlayerSlots(side.ids));
  if (side.ids.empty() || !side.ids[0]) return modes::Side();
  return modes::Side(*side.ids[0]);
}

DrawRound fromModeRound(const modes::DrawRound& round) {
  DrawRound out;
  for (const auto& m : round) {
    DrawMatch match;
    for (const auto& s : m) match.push_back(fromModeSide(s));
    out.push_back(std::move(match));
  }
  return out;
}

modes::DrawRound toModeRound(const DrawRound& round) {
  modes::DrawRound out;
  for (const auto& m : round) {
    modes::MatchSides match;
    for (const auto& s : m) match.push_back(toModeSide(s));
    out.push_back(std::move(match));
  }
  return out;
}

DrawRounds fromModeRounds(const modes::DrawRounds& rounds) {
  DrawRounds out;
  for (const auto& r : rounds) out.push_back(fromModeRound(r));
  return out;
}

modes::DrawRounds toModeRounds(const DrawRounds& rounds) {
  modes::DrawRounds out;
  for (const auto& r : rounds) out.push_back(toModeRound(r));
  return out;
}

WinnerMatrix fromModeWinners(const modes::WinnerMatrix& winners) {
  WinnerMatrix out;
  for (const auto& r : winners) out.emplace_back(r.begin(), r.end());
  return out;
}

// No result stays distinct from a result without matches, which still carries its round index.
std::optional<modes::PreDrawResult> toModePreDraw(const std::optional<PreDrawResult>& result) {
  if (!result) return std::nullopt;
  modes::PreDrawResult out;
  out.matches = toModeRound(result->matches);
  out.roundIndex = result->roundIndex;
  return out;
}

}  // namespace zel::draw

namespace zel::modes {

bool SwissMode::lateCheckInEnabled(const EntryIds& entryIds, const DrawRounds& rounds, const Json&) {
  return draw::SwissDraw::lateCheckInEnabled(entryIds, draw::fromModeRounds(rounds));
}

DrawRounds SwissMode::lateCheckIn(const EntryIds& entryIds, const DrawRounds& rounds, const EntryIds& newEntryIds,
                                  const Json&, const WinnerMatrix&) {
  return draw::toModeRounds(draw::SwissDraw::lateCheckIn(entryIds, draw::fromModeRounds(rounds), newEntryIds));
}

std::optional<PreDrawResult> SwissMode::preDrawMatches(const EntryIds& entryIds, const DrawRounds& rounds,
                                                       const WinnerMatrix& winners, const std::string&,
                                                       const Json& options) {
  return draw::toModePreDraw(
      draw::SwissDraw::preDrawMatches(entryIds, draw::fromModeRounds(rounds), draw::fromModeWinners(winners), options));
}

std::optional<int> SwissMode::partialRoundIndex(const EntryIds& entryIds, const DrawRounds& rounds) {
  return draw::SwissDraw::partialRoundIndex(entryIds, draw::fromModeRounds(rounds));
}

DrawRounds SwissMode::initializeFromSeed(const Seed&, const Json&) { throw EngineError(kNoSeedMessage); }

DrawRounds SwissMode::newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix& winners,
                               const Json& options, const std::string&, const EntryMetaMap&) {
  return draw::toModeRounds(
      draw::SwissDraw::newRound(entryIds, draw::fromModeRounds(rounds), draw::fromModeWinners(winners), options));
}

ZEL_REGISTER_MODE(SWISS, SwissMode);

}  // namespace zel::modes
