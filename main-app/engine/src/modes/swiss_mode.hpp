#pragma once
// The `swiss` tournament mode: one swiss round per draw, pre-drawn single
// matches while a round is running, and late check-in during the first round.
#include <optional>
#include <string>

#include "modes/mode.hpp"
#include "modes/swiss_pairing.hpp"
#include "modes/swiss_predraw.hpp"
#include "modes/swiss_types.hpp"

namespace zel::draw {

// The swiss draws over the pairing's own round types; SwissMode converts.
class SwissDraw {
 public:
  static constexpr const char* defaultStyle = "monrad";
  static std::string resolveStyle(const Json& options);
  // The lookahead over the following round is used unless the round being
  // drawn is the last planned one or a later one.
  static bool drawsWithLookahead(const std::vector<Id>& entries, const DrawRounds& rounds,
                                 std::optional<double> numRoundsPlanned);
  static DrawRounds newRound(const std::vector<Id>& entries, const DrawRounds& rounds, const WinnerMatrix& winners,
                             const Json& options);
  static std::optional<PreDrawResult> preDrawMatches(const std::vector<Id>& entries, const DrawRounds& rounds,
                                                     const WinnerMatrix& winners, const Json& options);
  static bool lateCheckInEnabled(const std::vector<Id>& entries, const DrawRounds& rounds);
  static DrawRounds lateCheckIn(const std::vector<Id>& entries, const DrawRounds& rounds,
                                const std::vector<Id>& newcomers);
  static std::optional<int> partialRoundIndex(const std::vector<Id>& entries, const DrawRounds& rounds);
};

// Conversions between the framework's exchange types and the draws' own.
DrawRounds fromModeRounds(const modes::DrawRounds& rounds);
modes::DrawRounds toModeRounds(const DrawRounds& rounds);
modes::DrawRound toModeRound(const DrawRound& round);
DrawRound fromModeRound(const modes::DrawRound& round);
WinnerMatrix fromModeWinners(const modes::WinnerMatrix& winners);
std::optional<modes::PreDrawResult> toModePreDraw(const std::optional<PreDrawResult>& result);

}  // namespace zel::draw

namespace zel::modes {

class SwissMode : public TournamentMode {
 public:
  SwissMode() : TournamentMode(SWISS) {}
  static constexpr const char* kNoSeedMessage = "Initialize from seed not supported for swiss system";

  bool lateCheckInEnabled(const EntryIds& entryIds, const DrawRounds& rounds, const Json& options) override;
  DrawRounds lateCheckIn(const EntryIds& entryIds, const DrawRounds& rounds, const EntryIds& newEntryIds,
                         const Json& options, const WinnerMatrix& winners) override;
  std::optional<PreDrawResult> preDrawMatches(const EntryIds& entryIds, const DrawRounds& rounds,
                                              const WinnerMatrix& winners, const std::string& entryType,
                                              const Json& options) override;
  std::optional<int> partialRoundIndex(const EntryIds& entryIds, const DrawRounds& rounds) override;
  DrawRounds initializeFromSeed(const Seed& seed, const Json& options) override;
  DrawRounds newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix& winners,
                      const Json& options, const std::string& entryType, const EntryMetaMap& entryMeta) override;
};

}  // namespace zel::modes
