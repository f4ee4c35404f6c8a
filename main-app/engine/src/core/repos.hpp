#pragma once
// TournamentRepos: the in-memory store of one tournament. It holds the single
// Tournament record and the record collections of its thirteen repositories,
// all plain zel::Json records keyed by a unique field.
//
// Repositories (in this order) and the collections behind them:
//   tournaments       the one tournament record
//   disciplines       "disciplines"          unique _id, index tournamentId
//   stages            "stages"               unique _id, index disciplineIds, tournamentId
//   groups            "groups"               unique _id, index stageId, tournamentId
//   entries           "entries" and "entry-relations" (unique _id; relations
//                     indexed on disciplineId, stageId, groupId, entryId, playerIds)
//   preRegistrations  "pre-registration"     unique _id, index disciplineId, entryId, playerIds
//   rounds            "rounds"               unique _id, index tournamentId, stageId, groupId
//   matches           "matches"              unique _id, index stageId, groupId, roundId, entryIds
//   standings         "standings"            unique _id, index entryId, groupId, hash
//   courts            "courts" and "court-assignments" (index tournamentId, courtId)
//   activeMatches     "active-matches"       unique courtId, index tournamentId, matchId
//   reannouncements   "reannouncements"      unique _id, index tournamentId, matchId
//   entryFeePayments  "entry-fee-payments"   unique _id, index tournamentId, playerId
//
// Change notifications: after every write, and only while streams are enabled,
// the store hands a RepoChange to its listener:
//   repo    "tournaments" "disciplines" "stages" "groups" "entries"
//           "entryRelations" (the assignment subject of the entries repository)
//           "preRegistrations" "rounds" "matches" "standings" "courts"
//           "activeMatches" "reannouncements" "entryFeePayments"
//   kind    "insert" | "update" | "remove" | "clear"
//   payload the record's id (tournaments, disciplines, stages, groups, entries,
//           rounds, matches), the court id (courts and court assignments), the
//           whole record (active matches, pre-registrations, reannouncements,
//           entry-fee payments, entry relations), {"groupId": ...} (standings);
//           null for "clear", which concerns every record of the repository.
// Removing standings rows by id (REMOVE_STANDINGS) emits nothing.
//
// All or nothing: a checkpoint marks the store's content. Until it is
// committed or rolled back, every write keeps what it replaced and the
// notifications are held back. rollback() takes every write since the mark
// back (records, their order and indexes as they were) and drops the held
// notifications, so listeners never hear of the writes; commit() keeps the
// writes and, for the outermost checkpoint, sends the held notifications in
// their order. Checkpoints nest and end in the reverse order of their start.
// StoreCheckpoint is the scoped form: rolled back unless committed.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/collection.hpp"
#include "util/json.hpp"

namespace zel {

struct RepoChange {
  std::string repo;
  std::string kind;
  Json payload;
};

class TournamentRepos {
 public:
  using Listener = std::function<void(const RepoChange&)>;

  explicit TournamentRepos(const std::string& tournamentId = "", bool streamsEnabled = true);

  // "<tournamentId>.db"
  const std::string& name() const { return name_; }
  // The tournament id the store was made for ("" when none was given).
  const std::string& createdFor() const { return id_; }

  // --- tournament repository ---
  const Json* tournament() const { return tournament_ ? &*tournament_ : nullptr; }
  std::optional<std::string> getTournamentId() const;
  // The held tournament's id, else the id the store was made for ("" when none);
  // valid until the next write.
  const std::string& expectedTournamentId() const;
  // Fails with "Tournament not found (<held id>)" when the id is not the held one.
  const Json& findTournamentById(const std::string& id) const;
  void setTournament(Json record);
  void updateTournament(const std::string& id, const Json& patch);

  // --- collections (read freely; write through the methods below) ---
  Collection disciplines{"disciplines", "_id", {"tournamentId"}};
  Collection stages{"stages", "_id", {"disciplineIds", "tournamentId"}};
  Collection groups{"groups", "_id", {"stageId", "tournamentId"}};
  Collection entries{"entries", "_id", {}};
  Collection entryRelations{"entry-relations", "_id", {"disciplineId", "stageId", "groupId", "entryId", "playerIds"}};
  Collection preRegistrations{"pre-registration", "_id", {"disciplineId", "entryId", "playerIds"}};
  Collection rounds{"rounds", "_id", {"tournamentId", "stageId", "groupId"}};
  Collection matches{"matches", "_id", {"stageId", "groupId", "roundId", "entryIds", "tournamentId"}};
  Collection standings{"standings", "_id", {"entryId", "groupId", "hash", "stageId"}};
  Collection courts{"courts", "_id", {}};
  Collection courtAssignments{"court-assignments", "_id", {"tournamentId", "courtId"}};
  Collection activeMatches{"active-matches", "courtId", {"tournamentId", "matchId", "stageId", "groupId"}};
  Collection reannouncements{"reannouncements", "_id", {"tournamentId", "matchId", "groupId"}};
  Collection entryFeePayments{"entry-fee-payments", "_id", {"tournamentId", "playerId", "disciplineId"}};

  // --- writes (each notifies) ---
  void insert(Collection& c, Json record);
  // Replaces the record stored under `key` (the record may carry a new key).
  void put(Collection& c, const std::string& key, Json record);
  // Inserts, or merges over the record with the same key.
  void upsert(Collection& c, const Json& record);
  // The same with a record the caller gives up: stored without a copy where it can be.
  void upsert(Collection& c, Json&& record);
  // Merges the patch over the stored record; false when there is none.
  bool merge(Collection& c, const std::string& key, const Json& patch);
  bool remove(Collection& c, const std::string& key, bool silent = false);

  // Empties every repository, the tournament record too.
  void clear();

  // Order counters: the number of records at insertion time.
  std::size_t disciplineCount(const std::string& tournamentId) const;
  std::size_t stageCount(const std::string& firstDisciplineId) const;
  std::size_t groupCount(const std::string& stageId) const;
  std::size_t roundCount(const std::string& groupId) const;
  std::size_t matchCount(const std::string& roundId) const;

  // --- notifications ---
  void setStreamsEnabled(bool enabled) { streamsEnabled_ = enabled; }
  bool getStreamsEnabled() const { return streamsEnabled_; }
  void setListener(Listener listener) { listener_ = std::move(listener); }
  // One notification per stored record of every repository (standings: one per group).
  void notifyAllChanged();

  // Every collection, in repository order (for dumps and bulk work).
  std::vector<Collection*> collections();

  // --- all or nothing (see the top of this file) ---
  struct Checkpoint {
    std::vector<std::size_t> collections;  // undo marks, in the order of collections()
    std::size_t tournament = 0;
    std::size_t notifications = 0;
  };
  Checkpoint checkpoint();
  void commit(const Checkpoint& mark);
  void rollback(const Checkpoint& mark);

  // Exchanges the whole content (tournament record and every collection) with
  // another store; names, listeners and stream flags stay. Not while a
  // checkpoint is open.
  void swapContent(TournamentRepos& other);

 private:
  void notify(const Collection& c, const char* kind, const Json& record);
  void emitChange(const std::string& repo, const char* kind, Json payload);
  void recordTournament();
  void endCheckpoint();

  std::string id_;
  std::string name_;
  std::optional<Json> tournament_;
  bool streamsEnabled_;
  Listener listener_;
  int checkpoints_ = 0;                              // open checkpoints
  std::vector<std::optional<Json>> tournamentUndo_;  // the record before each write since the first
  std::vector<RepoChange> held_;                     // notifications held back
};

class StoreCheckpoint {
 public:
  explicit StoreCheckpoint(TournamentRepos& store) : store_(store), mark_(store.checkpoint()) {}
  StoreCheckpoint(const StoreCheckpoint&) = delete;
  StoreCheckpoint& operator=(const StoreCheckpoint&) = delete;
  ~StoreCheckpoint() {
    if (!done_) store_.rollback(mark_);
  }
  void commit() {
    done_ = true;
    store_.commit(mark_);
  }
  void rollback() {
    done_ = true;
    store_.rollback(mark_);
  }

 private:
  TournamentRepos& store_;
  TournamentRepos::Checkpoint mark_;
  bool done_ = false;
};

}  // namespace zel
