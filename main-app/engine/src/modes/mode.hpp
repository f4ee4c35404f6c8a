#pragma once
// Tournament modes: the common interface of the twelve modes, their static
// configuration, the draw exchange types and the mode registry.
//
// Modes are pure. The group and stage managers gather entry ids, the stored
// rounds and their winners, call the mode, and turn its answer into round and
// match records; a mode never reads or writes the tournament store.
//
// Adding a mode implementation: subclass TournamentMode in its own file, pass
// the mode id to the base constructor, and register it next to the class with
//   ZEL_REGISTER_MODE("swiss", SwissMode);
// The configuration of every mode lives in one table (mode.cpp), so
// lookupModeConfig answers for all twelve ids whatever is linked.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/mode_config.hpp"
#include "util/json.hpp"
#include "util/random.hpp"

namespace zel::modes {

// ---- draw exchange types ------------------------------------------------------

using EntryId = std::string;
using EntryIds = std::vector<std::string>;
// The members of a team formed by the draw; a slot may be empty (not yet known).
using PlayerSlots = std::vector<std::optional<std::string>>;

// One side of a match: an entry id, a list of player ids (a team formed by the
// draw for this round or stage), or empty (an open bracket place).
// JSON: a string, an array of strings and nulls, or null.
class Side {
 public:
  Side() = default;
  Side(std::string entryId) : value_(std::move(entryId)) {}    // NOLINT: sides are written as ids all the time
  Side(const char* entryId) : value_(std::string(entryId)) {}  // NOLINT
  explicit Side(PlayerSlots players) : value_(std::move(players)) {}

  static Side players(const std::vector<std::string>& ids);

  bool isEmpty() const { return value_.index() == 0; }
  bool isEntry() const { return value_.index() == 1; }
  bool isPlayers() const { return value_.index() == 2; }
  // Filled = not empty (a player list counts as filled even with empty slots).
  bool isFilled() const { return !isEmpty(); }

  // Only valid for the matching kind (throws std::bad_variant_access otherwise).
  const std::string& entryId() const { return std::get<1>(value_); }
  const PlayerSlots& playerSlots() const { return std::get<2>(value_); }
  PlayerSlots& playerSlots() { return std::get<2>(value_); }

  // The defined ids of the side (sideToIds): [entry id], the filled player
  // slots in order, or nothing.
  std::vector<std::string> ids() const;

  bool operator==(const Side& other) const { return value_ == other.value_; }
  bool operator!=(const Side& other) const { return !(value_ == other.value_); }

  Json toJson() const;
  static Side fromJson(const Json& json);

 private:
  std::variant<std::monostate, std::string, PlayerSlots> value_;
};

// One match: zero sides (an empty bracket match), one side (a bye) or two.
using MatchSides = std::vector<Side>;
// The matches of one round in match order.
using DrawRound = std::vector<MatchSides>;
// Rounds by index.
using DrawRounds = std::vector<DrawRound>;
// A group seed's first round.
using Seed = std::vector<MatchSides>;

// Per stored match: 0 or 1 for the winning side, -1 for a draw, empty while
// unplayed. Same shape as DrawRounds.
using Winner = std::optional<int>;
using WinnerRound = std::vector<Winner>;
using WinnerMatrix = std::vector<WinnerRound>;

struct PreDrawResult {
  DrawRound matches;
  int roundIndex = 0;  // the manager creates the round when it does not exist yet
};

// A round name key and its parameters ({} when the key takes none).
struct RoundName {
  std::string name;
  Json nameParams = Json::object();
};

// Entry id -> {bucketAssignments: [{categoryId, bucketId}]} from the standings
// rows; only the snake draw reads it.
using EntryMetaMap = std::map<std::string, Json>;

// JSON conversions of the exchange types (match `entries`, `winner` fields).
Json toJson(const MatchSides& match);
Json toJson(const DrawRound& round);
Json toJson(const DrawRounds& rounds);
Json toJson(const WinnerMatrix& winners);
Json toJson(const PreDrawResult& result);
Json toJson(const RoundName& name);
MatchSides matchFromJson(const Json& json);
DrawRound roundFromJson(const Json& json);
DrawRounds roundsFromJson(const Json& json);
WinnerMatrix winnersFromJson(const Json& json);
EntryIds entryIdsFromJson(const Json& json);
EntryMetaMap entryMetaFromJson(const Json& json);

// True when a draw answer holds nothing to store: no rounds, or a first round
// without matches. The managers then report that no new round is possible.
bool isEmptyDraw(const DrawRounds& rounds);

// Lays a late check-in answer over the stored rounds: every stored round and
// match the answer leaves out is kept as stored, so an empty or partial answer
// never deletes played matches. Rounds and matches the answer adds are kept.
DrawRounds layOverStoredRounds(const DrawRounds& stored, const DrawRounds& answer);

// ---- the mode interface -----------------------------------------------------------

class TournamentMode {
 public:
  explicit TournamentMode(std::string modeId);
  virtual ~TournamentMode() = default;
  TournamentMode(const TournamentMode&) = delete;
  TournamentMode& operator=(const TournamentMode&) = delete;

  // `_id`: the mode id.
  const std::string& id() const { return id_; }

  // 1. The static configuration of this mode id.
  virtual const ModeConfig& getConfig() const;
  // 2. The name of round `roundIndex` (from 0) of a group that will have
  // `numRounds` rounds. Base: nothing.
  virtual std::optional<RoundName> generateRoundName(int roundIndex, int numRounds) const;
  // 3. Base: false.
  virtual bool lateCheckInEnabled(const EntryIds& entryIds, const DrawRounds& rounds, const Json& options);
  // 4. Meta stored with every late entrant's assignment. Base: {}.
  virtual Json createLateCheckInMeta(const Json& standingsRows, const Json& options);
  // 5. The rounds after adding `newEntryIds`. The answer carries every stored
  // round (changed or not); the manager rewrites the matches that differ.
  // Base: the stored rounds unchanged.
  virtual DrawRounds lateCheckIn(const EntryIds& entryIds, const DrawRounds& rounds, const EntryIds& newEntryIds,
                                 const Json& options, const WinnerMatrix& winners);
  // What the managers rewrite on late check-in: lateCheckIn laid over the
  // stored rounds (layOverStoredRounds), so no stored round or match is dropped
  // whatever a mode answers.
  DrawRounds lateCheckInOverStored(const EntryIds& entryIds, const DrawRounds& rounds, const EntryIds& newEntryIds,
                                   const Json& options, const WinnerMatrix& winners);
  // 6. Single matches drawn before the current round is complete. Base: nothing.
  virtual std::optional<PreDrawResult> preDrawMatches(const EntryIds& entryIds, const DrawRounds& rounds,
                                                      const WinnerMatrix& winners, const std::string& entryType,
                                                      const Json& options);
  // 7. A round still being filled; newRound's first round is appended to it.
  // Base: nothing.
  virtual std::optional<int> partialRoundIndex(const EntryIds& entryIds, const DrawRounds& rounds);
  // 8. Enough entries to start. Base: at least 4 for `monster_dyp`, else 3.
  virtual bool isCheckInValid(const std::string& entryType, const EntryIds& entries);
  // 9. The standings rows (JSON array) that take part in the next draw. Base:
  // rows that are not paused when supportsDynamicEntryCount, else all.
  virtual Json filterStandings(const Json& standingsRows);
  // 10. The rounds of a group created from a seed.
  virtual DrawRounds initializeFromSeed(const Seed& seed, const Json& options) = 0;
  // 11. The next round or rounds; fixed-length modes return the whole bracket.
  // An answer with no rounds (or a first round without matches) means no new
  // round is possible; a mode never returns a malformed round instead.
  virtual DrawRounds newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix& winners,
                              const Json& options, const std::string& entryType, const EntryMetaMap& entryMeta) = 0;

  // The uniform random source of every draw of this mode (unseeded unless one
  // was injected).
  RandomSource& random();
  void setRandomSource(std::shared_ptr<RandomSource> source) { random_ = std::move(source); }

 private:
  std::string id_;
  std::shared_ptr<RandomSource> random_;
};

// ---- registry -------------------------------------------------------------------------

using ModeFactory = std::unique_ptr<TournamentMode> (*)();

// Called by ZEL_REGISTER_MODE; an id outside the twelve or a second
// registration of one id is a programming error (std::logic_error).
void registerModeFactory(const std::string& modeId, ModeFactory factory);
// The ids that have an implementation linked, in id order.
std::vector<std::string> registeredModeIds();

// A new instance; an unknown id throws "Unknown mode <id>". `random` replaces
// the unseeded source (tests, repeatable probes).
std::unique_ptr<TournamentMode> createMode(const std::string& modeId, std::shared_ptr<RandomSource> random = nullptr);
// "elimination", "poules" or "qualifying".
std::string stageKindOfMode(const std::string& modeId);
// The `elimination` flag; false when no mode is given.
bool isEliminationMode(const std::optional<std::string>& modeId);

// The mode that draws a group: the group's own `tournamentMode`, else its
// stage's.
std::string modeIdOfGroup(const Json& group, const Json& stage);
// The options a mode receives: the stage's options overlaid with the group's
// `options` (group values win).
Json effectiveOptions(const Json& stageOptions, const Json& groupOptions);

// The sides of a seed, each entry once: entry ids as they are; a player list
// becomes its team id (empty slots dropped), or with flattenTeams its player
// ids one by one.
EntryIds distinctEntriesOfRounds(const std::vector<MatchSides>& matches, bool flattenTeams = false);

struct ModeRegistration {
  ModeRegistration(const char* modeId, ModeFactory factory) { registerModeFactory(modeId, factory); }
};

}  // namespace zel::modes

#define ZEL_MODE_CONCAT2(a, b) a##b
#define ZEL_MODE_CONCAT(a, b) ZEL_MODE_CONCAT2(a, b)
#define ZEL_REGISTER_MODE(modeId, ModeClass)                                                   \
  static const ::zel::modes::ModeRegistration ZEL_MODE_CONCAT(zelModeRegistration_, __LINE__)( \
      modeId, []() -> std::unique_ptr<::zel::modes::TournamentMode> { return std::make_unique<ModeClass>(); })
