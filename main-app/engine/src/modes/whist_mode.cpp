// The whist mode: the whole schedule of WhistService is drawn at once, each
// team a two-player side of a transient team.
#include "modes/mode.hpp"
#include "modes/whist.hpp"
#include "util/errors.hpp"

namespace zel::modes {

namespace {

class WhistMode : public TournamentMode {
 public:
  WhistMode() : TournamentMode(WHIST) {}

  // Only counts that have a schedule, so a stage start never fails halfway.
  bool isCheckInValid(const std::string&, const EntryIds& entries) override {
    return WhistService::isCheckInValid(entries.size());
  }

  DrawRounds initializeFromSeed(const Seed&, const Json&) override { throw EngineError(WhistService::kNoSeedMessage); }

  // Every round of the schedule, for the players in rank order. The schedule is
  // drawn once: asked again after it is stored, no new round is possible.
  DrawRounds newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix&, const Json&,
                      const std::string&, const EntryMetaMap&) override {
    if (!rounds.empty()) return {};
    DrawRounds out;
    for (const WhistRound& round : WhistService::calculateWhist(entryIds)) {
      DrawRound drawn;
      for (const WhistMatch& match : round) {
        drawn.push_back({Side::players({match[0][0], match[0][1]}), Side::players({match[1][0], match[1][1]})});
      }
      out.push_back(std::move(drawn));
    }
    return out;
  }
};

}  // namespace

ZEL_REGISTER_MODE(WHIST, WhistMode);

}  // namespace zel::modes
