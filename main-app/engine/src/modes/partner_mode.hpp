/*
 * Declares two tournament modes that turn calls on the TournamentMode interface into partner
 * draws. Neither class keeps data members of its own, so entries, earlier rounds, winners and
 * options arrive with each call. Both refuse to start from a seed and build rounds through
 * newRound. Late check-in is allowed in both, but they support it differently: one fills the
 * running round, the other supplies an offset for lost matches.
 */
#pragma once
// The partner-draw modes: `monster_dyp` (new teams every round) and
// `last_one_standing` (play until the lives are gone).
#include "modes/mode.hpp"
#include "modes/partner_draw.hpp"

namespace zel::modes {

class MonsterDypMode : public TournamentMode {
 public:
  MonsterDypMode() : TournamentMode(MONSTER_DYP) {}
  // Each class has its own constant of this name, so the throw in initializeFromSeed picks up the
  // text of its own mode.
  static constexpr const char* kNoSeedMessage = "Initialize from seed not supported for monster dyp";

  bool lateCheckInEnabled(const EntryIds& entryIds, const DrawRounds& rounds, const Json& options) override;
  DrawRounds lateCheckIn(const EntryIds& entryIds, const DrawRounds& rounds, const EntryIds& newEntryIds,
                         const Json& options, const WinnerMatrix& winners) override;
  std::optional<PreDrawResult> preDrawMatches(const EntryIds& entryIds, const DrawRounds& rounds,
                                              const WinnerMatrix& winners, const std::string& entryType,
                                              const Json& options) override;
  // Only this mode overrides the method, because its newRound can complete a round that was drawn
  // in part.
  std::optional<int> partialRoundIndex(const EntryIds& entryIds, const DrawRounds& rounds) override;
  DrawRounds initializeFromSeed(const Seed& seed, const Json& options) override;
  DrawRounds newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix& winners,
                      const Json& options, const std::string& entryType, const EntryMetaMap& entryMeta) override;
};

// Does not override lateCheckIn or partialRoundIndex, so the base class answers those calls. Its
// preDrawMatches depends on its newRound, and a change to one shows in the other.
class LastOneStandingMode : public TournamentMode {
 public:
  LastOneStandingMode() : TournamentMode(LAST_ONE_STANDING) {}
  static constexpr const char* kNoSeedMessage = "Initialize from seed not supported for last one standing";

  bool lateCheckInEnabled(const EntryIds& entryIds, const DrawRounds& rounds, const Json& options) override;
  Json createLateCheckInMeta(const Json& standingsRows, const Json& options) override;
  Json filterStandings(const Json& standingsRows) override;
  std::optional<PreDrawResult> preDrawMatches(const EntryIds& entryIds, const DrawRounds& rounds,
                                              const WinnerMatrix& winners, const std::string& entryType,
                                              const Json& options) override;
  DrawRounds initializeFromSeed(const Seed& seed, const Json& options) override;
  DrawRounds newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix& winners,
                      const Json& options, const std::string& entryType, const EntryMetaMap& entryMeta) override;
};

}  // namespace zel::modes
