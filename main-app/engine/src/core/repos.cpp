/*
 * Routes writes to a tournament's data through two steps: change the record or collection, then
 * build a change event from the result. Events pass through emitChange, which sends them to the
 * listener at once or queues them while a checkpoint is open. Undo works by position: a checkpoint
 * notes how long the undo lists and the event queue are, and a rollback cuts them back to those
 * lengths. The open-checkpoint counter is shared by the writes, the queue and the nesting logic,
 * so checkpoints must end innermost first.
 */
#include "core/repos.hpp"

#include <algorithm>
#include <set>

#include "core/record.hpp"
#include "util/errors.hpp"

namespace zel {

namespace {
// What a change event carries: one id taken from the record, the full record, or an object holding
// just the group id.
enum class Payload { Id, CourtId, Record, GroupId };
struct RepoInfo {
  const char* repo;
  Payload payload;
};
}  // namespace

// Maps a collection to its event name and payload shape. Courts and court assignments share the
// name "courts" but read the court id from different fields. A name that matches no test is
// reported as entryFeePayments, so a new collection needs its own line here.
static RepoInfo infoOf(const Collection& c) {
  const std::string& n = c.name();
  if (n == "disciplines") return {"disciplines", Payload::Id};
  if (n == "stages") return {"stages", Payload::Id};
  if (n == "groups") return {"groups", Payload::Id};
  if (n == "entries") return {"entries", Payload::Id};
  if (n == "entry-relations") return {"entryRelations", Payload::Record};
  if (n == "pre-registration") return {"preRegistrations", Payload::Record};
  if (n == "rounds") return {"rounds", Payload::Id};
  if (n == "matches") return {"matches", Payload::Id};
  if (n == "standings") return {"standings", Payload::GroupId};
  if (n == "courts") return {"courts", Payload::Id};
  if (n == "court-assignments") return {"courts", Payload::CourtId};
  if (n == "active-matches") return {"activeMatches", Payload::Record};
  if (n == "reannouncements") return {"reannouncements", Payload::Record};
  return {"entryFeePayments", Payload::Record};
}

TournamentRepos::TournamentRepos(const std::string& tournamentId, bool streamsEnabled)
    : id_(tournamentId), name_(tournamentId + ".db"), streamsEnabled_(streamsEnabled) {}

std::optional<std::string> TournamentRepos::getTournamentId() const {
  if (!tournament_) return std::nullopt;
  return optStr(*tournament_, "_id");
}

// Returns a reference into the held record or to id_, without a copy. A missing or non-string _id
// falls back to id_.
const std::string& TournamentRepos::expectedTournamentId() const {
  const Json* held = tournament_ ? field(*tournament_, "_id") : nullptr;
  return held && held->is_string() ? held->get_ref<const std::string&>() : id_;
}

static std::string heldText(const std::optional<std::string>& id) { return id ? *id : std::string("undefined"); }

// The error names the held id, not the requested one, and reads "undefined" when there is none.
const Json& TournamentRepos::findTournamentById(const std::string& id) const {
  auto held = getTournamentId();
  if (!tournament_ || !held || *held != id) throw EngineError("Tournament not found (" + heldText(held) + ")");
  return *tournament_;
}

void TournamentRepos::setTournament(Json record) {
  if (!record.is_object()) throw EngineError("A tournament must be an object");
  // Read before the assignment below, since afterwards a record is always held and an insert could
  // not be told from an update.
  bool had = tournament_.has_value();
  recordTournament();
  tournament_ = std::move(record);
  emitChange("tournaments", had ? "update" : "insert", Json(str(*tournament_, "_id")));
}

void TournamentRepos::updateTournament(const std::string& id, const Json& patch) {
  auto held = getTournamentId();
  if (!tournament_ || !held || *held != id) throw EngineError("Tournament not found (" + heldText(held) + ")");
  // The merge runs on a copy, so if it throws, the held record is unchanged and no undo entry or
  // event exists.
  Json next = *tournament_;
  mergeInto(next, patch);
  recordTournament();
  tournament_ = std::move(next);
  emitChange("tournaments", "update", Json(str(*tournament_, "_id")));
}

void TournamentRepos::insert(Collection& c, Json record) { notify(c, "insert", c.insert(std::move(record))); }

void TournamentRepos::put(Collection& c, const std::string& key, Json record) {
  // The key is read before the record is moved away. It may differ from `key`, and the stored
  // record is then found under the new one.
  std::string newKey = c.keyOf(record);
  c.replace(key, std::move(record));
  notify(c, "update", *c.get(newKey));
}

namespace {

// Whether merging `record` into `stored` gives `record` itself: both hold the
// same fields in the same order, and the record removes none.
bool mergeGivesRecord(const Json& stored, const Json& record) {
  if (!stored.is_object() || !record.is_object() || stored.size() != record.size()) return false;
  // The sizes are equal here, so testing one iterator for the end is enough. For example, a stored
  // {_id, a, b} and a record {_id, a} already failed on size, because merging would keep b.
  for (auto i = stored.begin(), j = record.begin(); j != record.end(); ++i, ++j)
    if (j.value().is_discarded() || i.key() != j.key()) return false;
  return true;
}

}  // namespace

// With no stored record, the fields are merged into an empty object, so those marked as discarded
// are not stored.
void TournamentRepos::upsert(Collection& c, const Json& record) {
  std::string key = c.keyOf(record);
  if (const Json* stored = c.get(key)) {
    // A recomputed record (a standings row) mostly has the stored one's fields.
    if (mergeGivesRecord(*stored, record)) {
      put(c, key, record);
      return;
    }
    Json next = *stored;
    mergeInto(next, record);
    put(c, key, std::move(next));
  } else {
    Json clean = Json::object();
    mergeInto(clean, record);
    insert(c, std::move(clean));
  }
}

void TournamentRepos::upsert(Collection& c, Json&& record) {
  std::string key = c.keyOf(record);
  if (const Json* stored = c.get(key)) {
    if (mergeGivesRecord(*stored, record)) {
      put(c, key, std::move(record));
      return;
    }
    Json next = *stored;
    mergeInto(next, record);
    put(c, key, std::move(next));
    return;
  }
  // Merged over nothing, a record is itself without its absent fields.
  if (std::none_of(record.begin(), record.end(), [](const Json& v) { return v.is_discarded(); })) {
    insert(c, std::move(record));
    return;
  }
  Json clean = Json::object();
  mergeInto(clean, record);
  insert(c, std::move(clean));
}

bool TournamentRepos::merge(Collection& c, const std::string& key, const Json& patch) {
  const Json* stored = c.get(key);
  if (!stored) return false;
  if (!patch.is_object()) throw EngineError("A patch must be an object");
  if (!stored->is_object() || patch.contains(c.uniqueField())) {
    // The patch may move the record to another key: through a copy, as put checks the new key.
    Json next = *stored;
    mergeInto(next, patch);
    put(c, key, std::move(next));
    return true;
  }
  // The key stays: merged in place, without copying the record.
  notify(c, "update", c.merge(key, patch));
  return true;
}

bool TournamentRepos::remove(Collection& c, const std::string& key, bool silent) {
  const Json* stored = c.get(key);
  if (!stored) return false;
  // Copied before the removal because the event may need fields of a record that is no longer
  // stored. A silent removal sends no event and skips the copy.
  Json old = silent ? Json() : *stored;
  c.remove(key);
  if (!silent) notify(c, "remove", old);
  return true;
}

void TournamentRepos::clear() {
  // Saved before the reset so that a rollback can bring the tournament record back.
  recordTournament();
  tournament_.reset();
  for (Collection* c : collections()) c->clear();
  // Event names, not collections: "tournaments" is added, and court assignments have no entry
  // because they report as "courts".
  static const char* repos[] = {"tournaments",    "disciplines",      "stages",          "groups",          "entries",
                                "entryRelations", "preRegistrations", "rounds",          "matches",         "standings",
                                "courts",         "activeMatches",    "reannouncements", "entryFeePayments"};
  for (const char* r : repos) emitChange(r, "clear", Json());
}

// This and the next four counters each query a field listed among their collection's index fields.
std::size_t TournamentRepos::disciplineCount(const std::string& tournamentId) const {
  return disciplines.count("tournamentId", tournamentId);
}
std::size_t TournamentRepos::stageCount(const std::string& firstDisciplineId) const {
  return stages.count("disciplineIds", firstDisciplineId);
}
std::size_t TournamentRepos::groupCount(const std::string& stageId) const { return groups.count("stageId", stageId); }
std::size_t TournamentRepos::roundCount(const std::string& groupId) const { return rounds.count("groupId", groupId); }
std::size_t TournamentRepos::matchCount(const std::string& roundId) const { return matches.count("roundId", roundId); }

void TournamentRepos::notifyAllChanged() {
  if (!streamsEnabled_) return;
  if (tournament_) emitChange("tournaments", "update", Json(str(*tournament_, "_id")));
  for (Collection* c : collections()) {
    if (c == &standings) {
      // Standings events carry only the group id, so three rows in groups A, A and B give two
      // events.
      std::set<std::string> seen;
      for (const Json* row : c->all()) {
        std::string g = str(*row, "groupId");
        if (seen.insert(g).second) notify(*c, "update", *row);
      }
      continue;
    }
    for (const Json* record : c->all()) notify(*c, "update", *record);
  }
}

// The order matters: checkpoint marks and swapContent pair collections by position. A collection
// left out here would also be skipped by clear, rollback and notifyAllChanged.
std::vector<Collection*> TournamentRepos::collections() {
  return {&disciplines, &stages,    &groups, &entries,          &entryRelations, &preRegistrations, &rounds,
          &matches,     &standings, &courts, &courtAssignments, &activeMatches,  &reannouncements,  &entryFeePayments};
}

void TournamentRepos::notify(const Collection& c, const char* kind, const Json& record) {
  // Tested here as well as in emitChange, so that no payload, possibly a whole record, is built
  // for nothing.
  if (!streamsEnabled_ || !listener_) return;
  RepoInfo info = infoOf(c);
  Json payload;
  switch (info.payload) {
    case Payload::Id:
      payload = str(record, "_id");
      break;
    case Payload::CourtId:
      payload = str(record, "courtId");
      break;
    case Payload::Record:
      payload = record;
      break;
    case Payload::GroupId:
      payload = Json::object();
      payload["groupId"] = str(record, "groupId");
      break;
  }
  emitChange(info.repo, kind, std::move(payload));
}

void TournamentRepos::emitChange(const std::string& repo, const char* kind, Json payload) {
  if (!streamsEnabled_ || !listener_) return;
  // Events raised while streams are off are dropped above and never queued, even if streams are
  // enabled before the commit.
  if (checkpoints_ > 0) {
    held_.push_back(RepoChange{repo, kind, std::move(payload)});
    return;
  }
  listener_(RepoChange{repo, kind, std::move(payload)});
}

// Must run before tournament_ changes. An empty optional is saved too, so a rollback can return to
// having no tournament.
void TournamentRepos::recordTournament() {
  if (checkpoints_ > 0) tournamentUndo_.push_back(tournament_);
}

// Marks are list lengths, not copies of the data, so opening a checkpoint is cheap. The counter
// rises here and falls in endCheckpoint, so each checkpoint needs exactly one commit or rollback.
TournamentRepos::Checkpoint TournamentRepos::checkpoint() {
  Checkpoint mark;
  for (Collection* c : collections()) {
    c->setRecording(true);
    mark.collections.push_back(c->undoMark());
  }
  mark.tournament = tournamentUndo_.size();
  mark.notifications = held_.size();
  ++checkpoints_;
  return mark;
}

void TournamentRepos::rollback(const Checkpoint& mark) {
  std::vector<Collection*> all = collections();
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Recording is off while the undo steps run; endCheckpoint switches it on again if an outer
    // checkpoint is still open.
    all[i]->setRecording(false);
    all[i]->undoTo(mark.collections[i]);
  }
  // The entry at the mark is the state before the first write since then. With a mark of 1 and
  // three entries, entry 1 is restored and entries 1 and 2 are dropped.
  if (tournamentUndo_.size() > mark.tournament) {
    tournament_ = std::move(tournamentUndo_[mark.tournament]);
    tournamentUndo_.resize(mark.tournament);
  }
  held_.resize(mark.notifications);
  endCheckpoint();
}

// The mark is not needed: an inner commit leaves its undo entries and queued events in place, so
// an outer rollback can still take those writes back.
void TournamentRepos::commit(const Checkpoint&) { endCheckpoint(); }

void TournamentRepos::endCheckpoint() {
  --checkpoints_;
  if (checkpoints_ > 0) {
    for (Collection* c : collections()) c->setRecording(true);
    return;
  }
  for (Collection* c : collections()) {
    c->setRecording(false);
    c->dropUndo();
  }
  tournamentUndo_.clear();
  std::vector<RepoChange> held;
  // The queue is emptied before sending, so a listener that writes to the store does not alter the
  // list being walked. The counter is already zero, so such a write sends its event at once. After
  // an outermost rollback the list is empty.
  held.swap(held_);
  if (!streamsEnabled_ || !listener_) return;
  for (auto& change : held) listener_(change);
}

// Sends no events. Open checkpoints are refused because their undo entries describe the content
// each store held before the swap.
void TournamentRepos::swapContent(TournamentRepos& other) {
  if (checkpoints_ > 0 || other.checkpoints_ > 0) throw EngineError("A store cannot be swapped while it records");
  tournament_.swap(other.tournament_);
  std::vector<Collection*> mine = collections(), theirs = other.collections();
  for (std::size_t i = 0; i < mine.size(); ++i) mine[i]->swap(*theirs[i]);
}

}  // namespace zel
