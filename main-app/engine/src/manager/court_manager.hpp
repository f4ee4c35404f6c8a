#pragma once
// CourtManager: the courts, their assignments to disciplines and groups, the
// placing of matches on courts and the automatic court assignment that fills
// every free court with the next playable match. Logger "CourtManager".
//
// A court serves the groups of its assignment while the assignment is active;
// it holds at most one active match, planned (not announced) or announced
// (the match "running"). The tournament option `matchAnnouncement`
// "automatic" announces every placed match at once; anything else plans it.
#include <optional>
#include <string>
#include <vector>

#include "manager/group_manager_services.hpp"
#include "util/json.hpp"

namespace zel {

class CourtManager {
 public:
  explicit CourtManager(ManagerServices& services);

  // Courts numbered start + 1 ... start + count (start defaults to the number
  // of courts, also when 0 is given); gives the new courts.
  Json addCourts(const std::string& tournamentId, int count, std::optional<int> start = std::nullopt);
  void removeCourts(const std::vector<std::string>& courtIds);
  // Removes the courts and resets the matches that were "running" or
  // "planned" on them (a played result is never touched).
  void removeCourtsAndResetMatches(const std::string& tournamentId, const std::vector<std::string>& courtIds);
  void saveCourts(const Json& courts);
  // At least `count` courts, each serving every discipline and the groups of
  // every discipline's latest stage.
  void ensureCourts(const std::string& tournamentId, int count);
  // Gives every court the groups and disciplines of the stage.
  void moveCourtsToStage(const std::string& stageId);
  // Takes unannounced matches off courts whose (given) assignment no longer
  // serves their group.
  void applyCourtAssignments(const Json& assignments);
  void unassignMatchesFromDisciplines(const std::vector<std::string>& disciplineIds);
  // The automatic assignment; gives the courts left empty (court records).
  Json assignMatches(const std::string& tournamentId);
  void assignMatch(const std::string& tournamentId, const std::string& matchId, const std::string& courtId);
  void swapMatches(const std::string& tournamentId, const std::string& courtA, const std::string& courtB);
  void removeRunningMatch(const std::string& tournamentId, const std::string& matchId);

 private:
  bool automaticAnnouncement(const std::string& tournamentId) const;
  void place(const std::string& courtId, const std::string& matchId, bool announce);
  ManagerServices& s_;
};

}  // namespace zel
