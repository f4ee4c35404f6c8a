/*
 * Builds one table of settings per tournament mode and answers lookups from it. The table is made
 * on the first call that needs it and is constant from then on, so callers share references into
 * it instead of copies. Each block of the builder starts from default settings, where every flag
 * is false, and switches on what its mode allows. A mode's settings can also be written out as
 * JSON.
 */
#include "core/mode_config.hpp"

#include <map>

#include "util/errors.hpp"

namespace zel::modes {

const std::vector<std::string>& modeIds() {
  // This list is kept apart from the table: a new mode has to be entered here and in buildConfigs,
  // since isModeId and lookupModeConfig go by the table alone.
  static const std::vector<std::string> ids = {DIRECT_PLAYOFFS, ROUND_ROBIN,       ROUNDS,          DOUBLE_ELIMINATION,
                                               ELIMINATION,     LAST_ONE_STANDING, LORD_HAVE_MERCY, MONSTER_DYP,
                                               POULES,          SNAKE_DRAW,        SWISS,           WHIST};
  return ids;
}

// ---- configuration table ------------------------------------------------------------

Json ModeConfig::toJson() const {
  Json json = Json::object();
  json["supportedEntryTypes"] = supportedEntryTypes;
  auto flag = [&](const char* name, bool value) {
    if (value) json[name] = true;
  };
  flag("drawAllowed", drawAllowed);
  flag("removeLastRoundAllowed", removeLastRoundAllowed);
  flag("fixedRoundLength", fixedRoundLength);
  flag("elimination", elimination);
  flag("extraThirdPlaceMatch", extraThirdPlaceMatch);
  flag("groupsSupported", groupsSupported);
  flag("seedOnGroupStart", seedOnGroupStart);
  flag("autoManagedRounds", autoManagedRounds);
  flag("transientTeams", transientTeams);
  flag("supportsByeRating", supportsByeRating);
  flag("supportsRandomizeEntries", supportsRandomizeEntries);
  flag("requiresSeedingOrder", requiresSeedingOrder);
  flag("reverseRoundOrder", reverseRoundOrder);
  flag("supportsLateCheckIn", supportsLateCheckIn);
  flag("supportsPreDraw", supportsPreDraw);
  flag("userDefinedPreDraw", userDefinedPreDraw);
  flag("supportsDynamicEntryCount", supportsDynamicEntryCount);
  flag("supportsPairingStyle", supportsPairingStyle);
  flag("pouleBracket", pouleBracket);
  // The default is an empty array, so the key appears just for a mode that fills it, which in this
  // table is SNAKE_DRAW.
  if (!bucketCategories.empty()) json["bucketCategories"] = bucketCategories;
  return json;
}

namespace {

// A function, not a global: the table may be built during static registration.
std::vector<std::string> standardEntryTypes() { return {"single", "team_name", "byp", "dyp"}; }

std::map<std::string, ModeConfig> buildConfigs() {
  std::map<std::string, ModeConfig> table;
  // Each call gives a fresh value, so one knock-out mode can be changed without touching the
  // others.
  auto knockOut = [] {
    ModeConfig c;
    c.supportedEntryTypes = standardEntryTypes();
    c.fixedRoundLength = true;
    c.elimination = true;
    c.seedOnGroupStart = true;
    c.autoManagedRounds = true;
    return c;
  };
  {
    table[DIRECT_PLAYOFFS] = knockOut();
    table[DOUBLE_ELIMINATION] = knockOut();
    ModeConfig elimination = knockOut();
    elimination.extraThirdPlaceMatch = true;
    table[ELIMINATION] = elimination;
    // Copied after extraThirdPlaceMatch was set, so LORD_HAVE_MERCY has that flag as well.
    ModeConfig lhm = elimination;
    lhm.transientTeams = true;
    table[LORD_HAVE_MERCY] = lhm;
  }
  {
    ModeConfig c;
    c.supportedEntryTypes = standardEntryTypes();
    c.drawAllowed = true;
    c.groupsSupported = true;
    // The table takes a copy here, and c is then extended for ROUNDS. The order matters:
    // ROUND_ROBIN keeps only drawAllowed and groupsSupported, while ROUNDS has both of these and
    // the five flags below. A flag set above this line reaches both modes.
    table[ROUND_ROBIN] = c;
    c.removeLastRoundAllowed = true;
    c.supportsByeRating = true;
    c.supportsRandomizeEntries = true;
    c.requiresSeedingOrder = true;
    c.reverseRoundOrder = true;
    table[ROUNDS] = c;
  }
  {
    ModeConfig c;
    // Written out because this mode takes the four standard entry types and "monster_dyp" too; the
    // other modes take one or the other.
    c.supportedEntryTypes = {"single", "team_name", "byp", "dyp", "monster_dyp"};
    c.removeLastRoundAllowed = true;
    c.autoManagedRounds = true;
    c.supportsLateCheckIn = true;
    c.reverseRoundOrder = true;
    // userDefinedPreDraw stays false here, unlike in MONSTER_DYP and SWISS, which set both
    // pre-draw flags.
    c.supportsPreDraw = true;
    c.supportsRandomizeEntries = true;
    table[LAST_ONE_STANDING] = c;
  }
  {
    ModeConfig c;
    c.supportedEntryTypes = {"monster_dyp"};
    c.drawAllowed = true;
    c.removeLastRoundAllowed = true;
    c.supportsLateCheckIn = true;
    // No other mode in the table sets this flag.
    c.supportsDynamicEntryCount = true;
    c.reverseRoundOrder = true;
    c.supportsRandomizeEntries = true;
    c.supportsPreDraw = true;
    c.userDefinedPreDraw = true;
    table[MONSTER_DYP] = c;
  }
  {
    ModeConfig c;
    c.supportedEntryTypes = standardEntryTypes();
    c.fixedRoundLength = true;
    c.groupsSupported = true;
    c.seedOnGroupStart = true;
    // Poules share the fixed round length, group-start seeding and managed rounds of the knock-out
    // modes, but elimination stays false: code that tests that flag does not see them as
    // knock-out.
    c.autoManagedRounds = true;
    c.requiresSeedingOrder = true;
    c.pouleBracket = true;
    table[POULES] = c;
  }
  {
    ModeConfig c;
    c.supportedEntryTypes = standardEntryTypes();
    c.drawAllowed = true;
    c.supportsByeRating = true;
    c.supportsRandomizeEntries = true;
    // One category holding two buckets, in the record shape described at the field.
    c.bucketCategories =
        Json::array({Json{{"categoryId", "snake_draw_bucket"},
                          {"buckets", Json::array({Json{{"bucketId", "sdb_1"}}, Json{{"bucketId", "sdb_2"}}})}}});
    table[SNAKE_DRAW] = c;
  }
  {
    ModeConfig c;
    c.supportedEntryTypes = standardEntryTypes();
    c.drawAllowed = true;
    c.removeLastRoundAllowed = true;
    c.supportsPreDraw = true;
    c.userDefinedPreDraw = true;
    c.supportsByeRating = true;
    c.supportsLateCheckIn = true;
    c.supportsRandomizeEntries = true;
    c.supportsPairingStyle = true;
    c.reverseRoundOrder = true;
    table[SWISS] = c;
  }
  {
    ModeConfig c;
    c.supportedEntryTypes = {"monster_dyp"};
    c.drawAllowed = true;
    c.supportsRandomizeEntries = true;
    table[WHIST] = c;
  }
  return table;
}

const std::map<std::string, ModeConfig>& configTable() {
  // A local static is initialised once, on first use, even when several threads call at the same
  // time.
  static const std::map<std::string, ModeConfig> table = buildConfigs();
  return table;
}

}  // namespace

const ModeConfig& lookupModeConfig(const std::string& modeId) {
  const auto& table = configTable();
  auto it = table.find(modeId);
  // An unknown id fails here instead of yielding default settings; callers that want a plain
  // answer ask isModeId first.
  if (it == table.end()) throw EngineError("Unknown mode " + modeId);
  return it->second;
}

bool isModeId(const std::string& modeId) { return configTable().count(modeId) > 0; }

}  // namespace zel::modes
