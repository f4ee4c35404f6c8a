/*
 * Turns a tournament store into one JSON snapshot and fills a store from such a snapshot. Export
 * walks the collections, filters and sorts pointers to the records, and copies them into lists
 * only at the end. Reading goes the other way: checkSnapshot looks at the outer shape, then fill
 * sets the tournament and adds the records list by list. loadFromDump fills a second store first
 * and swaps it in, so a snapshot that fails halfway leaves the live store as it was. A list name
 * has to agree between the export, the checked names and the steps of fill.
 */
#include "core/snapshot.hpp"

#include <algorithm>

#include "core/record.hpp"
#include "util/errors.hpp"

namespace zel {

namespace {

using Records = std::vector<const Json*>;

// Takes the pointer list by value, so sorting never disturbs the caller's list, and copies the
// records themselves only once the order is settled. The sort is stable: records with equal keys
// stay in the order they came in, for example orders 2, 1, 1 give both 1s in their old sequence
// and then the 2. A null key skips the sort.
Json sortedList(Records records, const char* by) {
  if (by)
    std::stable_sort(records.begin(), records.end(),
                     [by](const Json* a, const Json* b) { return number(*a, by) < number(*b, by); });
  Json out = Json::array();
  for (const Json* r : records) out.push_back(*r);
  return out;
}

Records ofTournament(const Collection& c, const std::string& tournamentId) {
  return c.filter([&](const Json& r) { return str(r, "tournamentId") == tournamentId; });
}

// Returns a reference into the snapshot, or to a shared empty array when the field is missing or
// no list. The result must not be used after the snapshot is gone.
const Json& snapshotList(const Json& snapshot, const char* name) {
  static const Json empty = Json::array();
  const Json* f = field(snapshot, name);
  return f && f->is_array() ? *f : empty;
}

// Used only to check that each field, when present, is a list. A name missing here would let a
// wrongly typed field pass as an empty list, because snapshotList hides the difference.
const char* const kSnapshotLists[] = {"tournaments",   "disciplines",     "stages",           "groups",
                                      "entries",       "entryRelations",  "preRegistrations", "rounds",
                                      "matches",       "standings",       "courts",           "courtAssignments",
                                      "activeMatches", "reannouncements", "entryFeePayments"};

// What every reader of a snapshot needs before it replaces anything: one
// tournament, the snapshot's own, and lists where lists belong (a list left
// out counts as empty).
void checkSnapshot(const Json& snapshot) {
  if (!snapshot.is_object()) throw EngineError("A snapshot must be an object");
  const Json* id = field(snapshot, "tournamentId");
  if (!id || !id->is_string() || id->get_ref<const std::string&>().empty())
    throw EngineError("A snapshot must name its tournament");
  for (const char* name : kSnapshotLists) {
    const Json* list = field(snapshot, name);
    if (list && !list->is_array()) throw EngineError(std::string(name) + " of a snapshot must be a list");
  }
  // The loop above has already shown that this field is a list if it is there, so size() counts
  // records here and index 0 is reached only when exactly one exists.
  const Json* tournaments = field(snapshot, "tournaments");
  if (!tournaments || tournaments->size() != 1 || !(*tournaments)[0].is_object())
    throw EngineError("A snapshot must hold one tournament");
  std::string held = str((*tournaments)[0], "_id");
  if (held != id->get_ref<const std::string&>())
    throw EngineError("The snapshot's tournament " + (held.empty() ? std::string("(no id)") : held) +
                      " is not tournament " + id->get<std::string>());
}

// Expects a store with nothing in it, as both callers provide. It checks the snapshot itself, so
// createFromDump needs no check of its own and the [0] below is known to exist.
void fill(TournamentRepos& store, const Json& snapshot) {
  checkSnapshot(snapshot);
  store.setTournament(snapshotList(snapshot, "tournaments")[0]);
  struct Step {
    const char* name;
    Collection* collection;
    bool upsert;
  };
  // The steps run from top to bottom, one record at a time. The flag picks the store call: upsert
  // for courtAssignments and entryFeePayments, insert for the rest.
  const Step steps[] = {
      {"disciplines", &store.disciplines, false},
      {"stages", &store.stages, false},
      {"groups", &store.groups, false},
      {"entries", &store.entries, false},
      {"entryRelations", &store.entryRelations, false},
      {"preRegistrations", &store.preRegistrations, false},
      {"rounds", &store.rounds, false},
      {"matches", &store.matches, false},
      {"standings", &store.standings, false},
      {"courts", &store.courts, false},
      {"courtAssignments", &store.courtAssignments, true},
      {"activeMatches", &store.activeMatches, false},
      {"reannouncements", &store.reannouncements, false},
      {"entryFeePayments", &store.entryFeePayments, true},
  };
  for (const Step& step : steps)
    for (const auto& record : snapshotList(snapshot, step.name)) {
      if (step.upsert)
        store.upsert(*step.collection, record);
      else
        store.insert(*step.collection, record);
    }
}

}  // namespace

// The store is held by reference and a given clock by pointer, so both must outlive the exporter.
// A null clock means the system clock.
SnapshotExporter::SnapshotExporter(const TournamentRepos& store, std::string appVersion, std::string sport,
                                   const Clock* localClock)
    : store_(store),
      appVersion_(std::move(appVersion)),
      sport_(std::move(sport)),
      clock_(localClock ? localClock : &SystemClock::instance()) {}

Json SnapshotExporter::exportSnapshot(const std::string& tournamentId, std::int64_t transactionNumber,
                                      std::int64_t transactionTimestamp,
                                      const std::string& transactionInternalId) const {
  Json s = Json::object();
  s["tournamentId"] = tournamentId;
  s["transactionNumber"] = transactionNumber;
  s["transactionTimestamp"] = transactionTimestamp;
  s["transactionInternalId"] = transactionInternalId;
  s["appVersion"] = appVersion_;
  s["formatVersion"] = kSnapshotFormatVersion;
  s["sport"] = sport_;
  s["exportDate"] = isoTime(clock_->now());
  s["tournaments"] = Json::array();
  // Without a tournament the list stays empty. Such a snapshot can be exported, but checkSnapshot
  // refuses it on reading, since it wants exactly one record.
  if (const Json* t = store_.tournament()) s["tournaments"].push_back(*t);
  s["disciplines"] = sortedList(ofTournament(store_.disciplines, tournamentId), "order");
  s["stages"] = sortedList(ofTournament(store_.stages, tournamentId), "order");
  s["groups"] = sortedList(ofTournament(store_.groups, tournamentId), "order");
  // Entries and courts are taken whole, without the tournamentId filter that the other collections
  // go through.
  s["entries"] = sortedList(store_.entries.all(), nullptr);
  s["entryRelations"] = sortedList(ofTournament(store_.entryRelations, tournamentId), nullptr);
  s["preRegistrations"] = sortedList(ofTournament(store_.preRegistrations, tournamentId), "order");
  s["rounds"] = sortedList(ofTournament(store_.rounds, tournamentId), "index");
  s["matches"] = sortedList(ofTournament(store_.matches, tournamentId), nullptr);
  s["standings"] = sortedList(ofTournament(store_.standings, tournamentId), nullptr);
  s["courts"] = sortedList(store_.courts.all(), "number");
  s["courtAssignments"] = sortedList(ofTournament(store_.courtAssignments, tournamentId), nullptr);
  s["activeMatches"] = sortedList(ofTournament(store_.activeMatches, tournamentId), nullptr);
  // Inactive reannouncements are dropped here, so a store filled from this snapshot holds fewer of
  // them than the one it came from.
  Records active;
  for (const Json* r : ofTournament(store_.reannouncements, tournamentId))
    if (flag(*r, "active")) active.push_back(r);
  s["reannouncements"] = sortedList(active, nullptr);
  s["entryFeePayments"] = sortedList(ofTournament(store_.entryFeePayments, tournamentId), nullptr);
  return s;
}

Json dumpStore(const TournamentRepos& store, const std::string& appVersion, const std::string& sport,
               std::int64_t transactionNumber, std::int64_t transactionTimestamp,
               const std::string& transactionInternalId, const Clock* localClock) {
  return SnapshotExporter(store, appVersion, sport, localClock)
      .exportSnapshot(store.getTournamentId().value_or(""), transactionNumber, transactionTimestamp,
                      transactionInternalId);
}

// The store starts with streams off and gets the wanted setting only after it has been filled, so
// the setting passed in plays no part while the records go in.
std::unique_ptr<TournamentRepos> createFromDump(const Json& snapshot, bool streamsEnabled) {
  auto store = std::make_unique<TournamentRepos>(str(snapshot, "tournamentId"), false);
  fill(*store, snapshot);
  store->setStreamsEnabled(streamsEnabled);
  return store;
}

void loadFromDump(TournamentRepos& store, const Json& snapshot) {
  // Runs before the id is read, so that the comparison below works on a non-empty string. An empty
  // expected id means the store accepts any tournament.
  checkSnapshot(snapshot);
  std::string expected = store.expectedTournamentId();
  std::string id = str(snapshot, "tournamentId");
  if (!expected.empty() && id != expected)
    throw EngineError("The snapshot is of tournament " + id + ", not of " + expected);
  // Filled aside: a snapshot that cannot be filled in fails here, before the
  // store is touched.
  TournamentRepos filled(id, false);
  fill(filled, snapshot);
  store.swapContent(filled);
  // Comes after the swap, so that whoever is notified finds the new content in the store.
  if (store.getStreamsEnabled()) store.notifyAllChanged();
}

}  // namespace zel
