#pragma once
// PublicTournamentExport: the self-contained, nested picture of one tournament
// (version 21) that the tournament list saves as a file and that displays read
// their played-match rows from. Every nested record carries `hash`, the
// RecordHasher digest of its other fields, computed after its nested lists.
//
// Shape (fields in this order; absent source fields stay absent):
//   tournament: _id code sport name description startTime endTime locationId
//     seriesId entryFee entryFeeCurrency options# state stateDetail ownerId
//     adminIds createdAt updatedAt disciplines version courts entries
//     reannouncements#
//   discipline#: _id name shortName entryType finished stages entryIds
//   stage#:      _id name state options# tournamentMode groups
//   group#:      _id name order state tournamentMode options# standingsConfig#
//                rounds standings#
//   round#:      _id index name(round name key) matches
//   match#:      _id entries entryIds state encounters startTime endTime
//                winner draw points adminConfirmation confirmations
//   court#:      _id name number active [currentStageId currentGroupId
//                currentMatchId, only while an announced match is on it]
//   entry#:      _id type name(list) paused removed markedForRemoval guest
//                [players]
// (# = hashed). The export works on copies; the store is never changed.
#include <string>

#include "core/repos.hpp"
#include "util/json.hpp"

namespace zel {

inline constexpr int kPublicExportVersion = 21;

class PublicTournamentExport {
 public:
  explicit PublicTournamentExport(const TournamentRepos& store) : store_(store) {}

  // Fails with the store's "Tournament not found (<held id>)" for another id.
  Json createExport(const std::string& tournamentId) const;

 private:
  const TournamentRepos& store_;
};

// The text a round is exported under: "FINALS-1-<denominator>",
// "WINNER_BRACKET-<index>", "LOSER_BRACKET-<index>",
// "DIRECT_PLAYOFFS_PLACE-<winner>-<loser>", the plain name otherwise, and the
// index + 1 for a round without name.
std::string roundNameKey(const Json& round);

// The export record of one entry (hashed), as listed under `entries`.
Json exportEntry(const Json& entry, const TournamentRepos& store);

// Match id -> played-match row, for every "played" match of every "running"
// group of every "running" stage of the export. Row fields: disciplineId,
// disciplineName, disciplineShortName, stageId, stageName, groupId, groupName,
// groupOrder, roundId, roundName, match, leftEntry, rightEntry,
// leftHasReannouncement, rightHasReannouncement, courts, startTime.
Json playedMatchRows(const Json& publicExport);

}  // namespace zel
