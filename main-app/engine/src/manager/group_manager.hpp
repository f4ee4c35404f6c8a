#pragma once
// GroupManager: where the engine meets the tournament modes for one group. It
// starts the group, asks the mode for rounds, records results, rewrites fixed
// brackets, pre-draws single matches and draws late entrants in. Created per
// call over the manager services and a group id; every operation first reads
// the group ("Group not found: <id>"). All writes go through the writer.
//
// Operations take the stage's mode and options; the group's own mode and
// options (laid over the stage's) win where it has them.
#include <optional>
#include <string>

#include "manager/group_manager_services.hpp"
#include "util/json.hpp"

namespace zel {

class GroupManager {
 public:
  GroupManager(ManagerServices& services, std::string groupId);

  const std::string& groupId() const { return groupId_; }

  // A running group: nothing. Unless forced it must be "planned" or "ready"
  // ("Group not ready"). A planned group without rounds gets its draw order
  // and its first round; the group becomes "running".
  void start(const std::string& stageMode, const Json& stageOptions, bool force = false);
  // Rounds, matches, standings, active matches and reannouncements removed;
  // the group is "planned" again.
  void unprepare();
  // The seed's distinct sides become the group's entries; the seed mode's
  // bracket is saved from round 0. `groupSeed`: {name, tournamentMode,
  // options, seed, newEntries}.
  void initializeFromSeed(const Json& groupSeed);
  // Refused for a started group unless forced ("Group already started").
  void deleteGroup(bool force = false);

  // Records a result (see the implementation for the fields written). A
  // non-live result of a bracket mode redraws the bracket.
  void saveMatchResult(const Json& match, const std::string& stageMode, const Json& stageOptions,
                       const Json& encounters, bool live, bool adminConfirmation, const Json& courts,
                       const Json& confirmations = Json::array());
  // A result entered by a player of the match.
  void proposeEncounterResult(const std::string& entryId, const Json& match, const Json& courts, int encounterIndex,
                              const Json& sets, const std::string& stageMode, const Json& stageOptions);
  void resetMatch(const Json& match, const std::string& stageMode, const Json& stageOptions);
  void pauseMatch(const Json& match);
  void resumeMatch(const Json& match);

  // Draws the next round (throws NoNewRoundPossibleError when the mode has
  // none).
  void newRound(const std::string& stageMode, const Json& stageOptions);
  void removeLastRound(const std::string& stageMode);
  // The matches created (a list), or null when nothing was drawn.
  Json preDrawMatch(const std::string& stageMode, const Json& stageOptions);

  void endGroup();
  void resumeGroup();

  // Late check-in of `entries` (entry records) into this group.
  void addEntries(const Json& entries, const std::string& entryType, const std::string& disciplineId,
                  const std::string& stageMode, const Json& stageOptions);

 private:
  ManagerServices& s_;
  std::string groupId_;
};

}  // namespace zel
