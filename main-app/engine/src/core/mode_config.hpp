#pragma once
// The twelve tournament modes as the store knows them: their ids (the value
// of `tournamentMode` of stages and groups) and their static configuration,
// which every layer consults (the reader orders rounds by it, the managers
// check operations against it). The modes themselves are in modes/.
#include <string>
#include <vector>

#include "util/json.hpp"

namespace zel::modes {

// ---- mode ids ---------------------------------------------------------------

inline constexpr const char* DIRECT_PLAYOFFS = "direct_playoffs";
inline constexpr const char* ROUND_ROBIN = "round_robin";
inline constexpr const char* ROUNDS = "rounds";
inline constexpr const char* DOUBLE_ELIMINATION = "double_elimination";
inline constexpr const char* ELIMINATION = "elimination";
inline constexpr const char* LAST_ONE_STANDING = "last_one_standing";
inline constexpr const char* LORD_HAVE_MERCY = "lord_have_mercy";
inline constexpr const char* MONSTER_DYP = "monster_dyp";
inline constexpr const char* POULES = "poules";
inline constexpr const char* SNAKE_DRAW = "snake_draw";
inline constexpr const char* SWISS = "swiss";
inline constexpr const char* WHIST = "whist";

// The twelve mode ids in this order.
const std::vector<std::string>& modeIds();

// ---- static mode configuration --------------------------------------------------

struct ModeConfig {
  std::vector<std::string> supportedEntryTypes;
  bool drawAllowed = false;
  bool removeLastRoundAllowed = false;
  bool fixedRoundLength = false;
  bool elimination = false;
  bool extraThirdPlaceMatch = false;
  bool groupsSupported = false;
  bool seedOnGroupStart = false;
  bool autoManagedRounds = false;
  bool transientTeams = false;
  bool supportsByeRating = false;
  bool supportsRandomizeEntries = false;
  bool requiresSeedingOrder = false;
  bool reverseRoundOrder = false;
  bool supportsLateCheckIn = false;
  bool supportsPreDraw = false;
  bool userDefinedPreDraw = false;
  bool supportsDynamicEntryCount = false;
  bool supportsPairingStyle = false;
  bool pouleBracket = false;
  // `BucketCategory` records: {categoryId, buckets: [{bucketId}]}.
  Json bucketCategories = Json::array();

  // supportedEntryTypes, then the flags that are set (an absent flag is false),
  // then bucketCategories when the mode predefines any.
  Json toJson() const;
};

// The static configuration; an unknown id throws "Unknown mode <id>".
const ModeConfig& lookupModeConfig(const std::string& modeId);
// Whether the id is one of the twelve.
bool isModeId(const std::string& modeId);

}  // namespace zel::modes
