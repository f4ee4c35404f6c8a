// The collection reducers. Each change passes through all of them in the
// fixed order of applyChangeToStore; each acts on its own types only.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "core/changes.hpp"
#include "core/record.hpp"
#include "util/errors.hpp"

namespace zel {

namespace {

using Records = std::vector<const Json*>;

// Copies of the records, so that writes during a loop do not disturb it.
std::vector<Json> copies(const Records& records) {
  std::vector<Json> out;
  out.reserve(records.size());
  for (const Json* r : records) out.push_back(*r);
  return out;
}

// Gives a reference into the change, or to one shared empty array when the field is missing or no
// array, so that callers can loop without a check of their own. The reference is good only as long
// as the change is.
const Json& payloadList(const Json& change, const char* name) {
  static const Json empty = Json::array();
  const Json* f = field(change, name);
  return f && f->is_array() ? *f : empty;
}

// Goes by the stages as they are held now, so a reducer that needs these ids must run before the
// stages are changed by the same change.
std::vector<std::string> stageIdsOfDiscipline(const TournamentRepos& store, const std::string& disciplineId) {
  std::vector<std::string> out;
  for (const Json* s : store.stages.where("disciplineIds", disciplineId)) out.push_back(str(*s, "_id"));
  return out;
}

bool containsValue(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Replaces every occurrence of `from` by `to` in a list of strings (other
// values kept); gives whether anything changed.
bool replaceInList(Json& list, const std::string& from, const std::string& to) {
  if (!list.is_array()) return false;
  bool changed = false;
  for (auto& item : list) {
    if (item.is_string() && item.get_ref<const std::string&>() == from) {
      item = to;
      changed = true;
    }
  }
  return changed;
}

// Builds the list anew without the value and swaps it in only when something was dropped, so a
// caller can use the result to skip a needless write. Values that are not strings stay, and
// something that is no array is left alone.
bool removeFromList(Json& list, const std::string& value) {
  if (!list.is_array()) return false;
  Json out = Json::array();
  bool changed = false;
  for (auto& item : list) {
    if (item.is_string() && item.get_ref<const std::string&>() == value) {
      changed = true;
      continue;
    }
    out.push_back(item);
  }
  if (changed) list = std::move(out);
  return changed;
}

// A team gives the ids of its players, any other entry its own id. The list is taken when a
// relation or pre-registration is created; updating one that is already held does not refresh it.
Json playerIdsOf(const Json& entry) {
  Json ids = Json::array();
  if (str(entry, "type") == "team") {
    for (const auto& p : strings(entry, "players")) ids.push_back(p);
  } else {
    ids.push_back(str(entry, "_id"));
  }
  return ids;
}

// Throws for an unknown entry, so callers use it ahead of their writes to keep relations from
// naming an entry that is not held.
const Json& requireEntry(const TournamentRepos& store, const std::string& entryId) {
  const Json* entry = store.entries.get(entryId);
  if (!entry) throw EngineError("Entry (" + entryId + ") not found");
  return *entry;
}

// A missing group and a null group are the same here: both match a call without a group. A groupId
// that is neither null nor a string matches nothing, so the relation is rewritten.
bool sameGroup(const Json& relation, const std::optional<std::string>& groupId) {
  const Json* g = field(relation, "groupId");
  bool has = g && !g->is_null();
  if (!groupId) return !has;
  return has && g->is_string() && g->get_ref<const std::string&>() == *groupId;
}

// Updating a relation: new order (kept when none) and group (removed when none).
void updateRelationRecord(TournamentRepos& store, const Json& relation, const std::optional<std::string>& groupId,
                          const std::optional<std::int64_t>& order) {
  const Json* o = field(relation, "order");
  // Orders are compared as doubles, so a stored 3.0 equals a given 3. When no order is given, only
  // a relation without an order field counts as unchanged; one that has an order is put again with
  // that order kept.
  bool sameOrder = order ? (o && o->is_number() && o->get<double>() == static_cast<double>(*order)) : o == nullptr;
  if (sameGroup(relation, groupId) && sameOrder) return;
  Json next = relation;
  if (order) next["order"] = *order;
  if (groupId)
    next["groupId"] = *groupId;
  else
    next.erase("groupId");
  store.put(store.entryRelations, str(relation, "_id"), std::move(next));
}

// Looks the relation up by entry and stage, whatever its discipline, and changes the first one
// found. An unknown entry throws, while an entry without a relation in the stage is passed over in
// silence.
void updateRelation(TournamentRepos& store, const std::string& entryId, const std::string& stageId,
                    const std::optional<std::string>& groupId, const std::optional<std::int64_t>& order) {
  requireEntry(store, entryId);
  for (const Json* r : store.entryRelations.where("entryId", entryId)) {
    if (str(*r, "stageId") != stageId) continue;
    // Works on a copy because the put replaces the record that the pointer leads to. The return
    // after it also ends the loop before the collection is read again.
    Json relation = *r;
    updateRelationRecord(store, relation, groupId, order);
    return;
  }
}

// The order a new relation takes: one above the highest order held (1 when
// there is none or the highest is 0). A batch of assignments keeps the highest
// as it goes instead of reading every relation for every entry; the orders come
// out the same as when each entry is assigned alone.
class RelationOrders {
 public:
  explicit RelationOrders(const TournamentRepos& store) : store_(store) {}

  std::int64_t next() {
    // The scan waits for the first new relation, so a batch that only updates held relations never
    // reads the whole collection.
    if (!scanned_) scan();
    if (!any_ || highest_ == 0) return 1;
    return toInteger(Json(highest_)) + 1;
  }

  // A relation was stored with `order`.
  void took(std::int64_t order) {
    // Before the scan there is nothing to keep up to date, because the scan will read the stored
    // relation itself. That holds as long as the caller reports an order after the insert, not
    // before it.
    if (!scanned_) return;
    double v = static_cast<double>(order);
    if (!any_ || v > highest_) highest_ = v;
    any_ = true;
  }

 private:
  // Takes in the relations of all disciplines and stages, not just those of the stage being
  // filled, so new orders rise across the whole store. Relations without a numeric order are
  // skipped.
  void scan() {
    for (const Json* r : store_.entryRelations.all()) {
      const Json* o = field(*r, "order");
      if (!o || !o->is_number()) continue;
      double v = o->get<double>();
      if (!any_ || v > highest_) highest_ = v;
      any_ = true;
    }
    scanned_ = true;
  }

  const TournamentRepos& store_;
  bool scanned_ = false;
  bool any_ = false;
  // Has a meaning only once any_ is true. Without that flag a store whose orders are all negative
  // would seem to have 0 as its highest.
  double highest_ = 0;
};

// Stores the relation of an entry to a discipline's stage, or updates the one
// held. `orders` is the batch's running highest order when the caller assigns
// several entries without orders of their own (none of the relations held
// then changes its order); null reads the relations.
void assignEntry(TournamentRepos& store, const std::string& entryId, const std::string& tournamentId,
                 const std::string& disciplineId, const std::string& stageId, const std::optional<std::string>& groupId,
                 const std::optional<std::int64_t>& order, const Json* meta, RelationOrders* orders = nullptr) {
  // Comes before the lookup of the relation, so an unknown entry throws even when a relation under
  // its id is still held.
  const Json& entry = requireEntry(store, entryId);
  // For entry e1, discipline d1 and stage s1 the id is e1-d1-s1. The check-in order, bucket and
  // move branches of entriesReducer build the same string to find a relation, so the format has to
  // change in all of these places together.
  std::string id = entryId + "-" + disciplineId + "-" + stageId;
  // A held relation gets only the group and, if given, the order. Its playerIds and entryMeta stay
  // as they are, and the meta passed in is not used.
  if (const Json* existing = store.entryRelations.get(id)) {
    Json relation = *existing;
    updateRelationRecord(store, relation, groupId, order);
    return;
  }
  // A given order wins, then the running order of the batch, and only a lone assignment pays for a
  // scan of its own.
  std::int64_t taken = order ? *order : orders ? orders->next() : RelationOrders(store).next();
  Json relation = Json::object();
  relation["_id"] = id;
  relation["entryId"] = entryId;
  relation["playerIds"] = playerIdsOf(entry);
  relation["tournamentId"] = tournamentId;
  relation["disciplineId"] = disciplineId;
  relation["stageId"] = stageId;
  if (groupId) relation["groupId"] = *groupId;
  relation["order"] = taken;
  if (meta && !meta->is_null() && !meta->is_discarded()) relation["entryMeta"] = *meta;
  // The record is moved away here, which is why the order was kept in a local of its own for the
  // report to the batch.
  store.insert(store.entryRelations, std::move(relation));
  if (orders) orders->took(taken);
}

// The counterpart of assignEntry for pre-registrations. A held one is updated in place: order and
// meta are replaced only when given, and playerIds keeps its old content. A new one without an
// order is stored without the field, as no next order is worked out here.
void preRegisterEntry(TournamentRepos& store, const std::string& entryId, const std::string& tournamentId,
                      const std::string& disciplineId, const std::optional<std::int64_t>& order, const Json* meta) {
  const Json* entry = store.entries.get(entryId);
  if (!entry) throw EngineError("Entry not found");
  std::string id = entryId + "-" + tournamentId + "-" + disciplineId;
  bool hasMeta = meta && !meta->is_null() && !meta->is_discarded();
  if (const Json* existing = store.preRegistrations.get(id)) {
    Json next = *existing;
    if (order) next["order"] = *order;
    if (hasMeta) next["entryMeta"] = *meta;
    store.put(store.preRegistrations, id, std::move(next));
    return;
  }
  Json record = Json::object();
  record["_id"] = id;
  record["entryId"] = entryId;
  record["playerIds"] = playerIdsOf(*entry);
  record["tournamentId"] = tournamentId;
  record["disciplineId"] = disciplineId;
  if (order) record["order"] = *order;
  if (hasMeta) record["entryMeta"] = *meta;
  store.insert(store.preRegistrations, std::move(record));
}

// A groupId that is missing, null or no string gives no group. For the callers that update a
// relation this is an instruction, since they then remove the group it has.
std::optional<std::string> optGroup(const Json& change) {
  const Json* g = field(change, "groupId");
  if (g && g->is_string()) return g->get<std::string>();
  return std::nullopt;
}

// A missing or non-numeric order gives nothing, which the callers read as keeping the held order
// or picking a new one.
std::optional<std::int64_t> optOrder(const Json& change) {
  const Json* o = field(change, "order");
  if (o && o->is_number()) return toInteger(*o);
  return std::nullopt;
}

// Searches by the fields and not by the record's id, because the two can differ once an entry has
// been replaced.
const Json* findReannouncement(const TournamentRepos& store, const std::string& matchId, const std::string& entryId) {
  for (const Json* r : store.reannouncements.where("matchId", matchId))
    if (str(*r, "entryId") == entryId) return r;
  return nullptr;
}

// The key comes from the record before the patch, so the put hits the held record even when the
// patch brings another id. Fields that the patch does not name are kept.
void mergeFields(TournamentRepos& store, Collection& c, const Json& record, const Json& patch) {
  Json next = record;
  mergeInto(next, patch);
  store.put(c, c.keyOf(record), std::move(next));
}

// A small helper for patches of one field, as mergeFields takes them.
Json obj1(const char* k, Json v) {
  Json o = Json::object();
  o[k] = std::move(v);
  return o;
}

// ---------------------------------------------------------------- reducers

void reannouncementsReducer(TournamentRepos& store, std::string_view type, const Json& c) {
  // Only entryId is changed. The record keeps the id that was built from the old entry, so from
  // here on the id no longer tells whose record it is.
  if (type == change::REPLACE_ENTRY_IN_DISCIPLINE) {
    auto stageIds = strings(c, "stageIds");
    std::string oldId = str(c, "oldEntryId"), newId = str(c, "newEntryId");
    for (const Json& r : copies(store.reannouncements.filter(
             [&](const Json& r) { return str(r, "entryId") == oldId && containsValue(stageIds, str(r, "stageId")); })))
      mergeFields(store, store.reannouncements, r, obj1("entryId", newId));
  } else if (type == change::REMOVE_GROUP_DATA) {
    for (const Json& r : copies(store.reannouncements.where("groupId", str(c, "groupId"))))
      store.remove(store.reannouncements, store.reannouncements.keyOf(r));
  } else if (type == change::ADD_REANNOUNCEMENT) {
    std::string matchId = str(c, "matchId"), entryId = str(c, "entryId");
    Json item = Json::object();
    // A call without a time is stored with null, so each item has the field.
    item["time"] = field(c, "time") ? *field(c, "time") : Json();
    item["cleared"] = false;
    if (const Json* existing = findReannouncement(store, matchId, entryId)) {
      // A held record is extended even if the match is no longer on a court. It becomes active
      // again after an earlier clearing, and the earlier items stay in front of the new one.
      Json next = *existing;
      next["active"] = true;
      if (!next.contains("reannouncements") || !next["reannouncements"].is_array())
        next["reannouncements"] = Json::array();
      next["reannouncements"].push_back(item);
      store.put(store.reannouncements, store.reannouncements.keyOf(*existing), std::move(next));
      return;
    }
    // The first record for a match takes its tournament, stage and group from the active match, so
    // a match that is on no court gets no record at all.
    auto onCourts = store.activeMatches.where("matchId", matchId);
    if (onCourts.empty()) return;
    const Json& am = *onCourts.front();
    Json record = Json::object();
    record["_id"] = matchId + "_" + entryId;
    record["tournamentId"] = field(am, "tournamentId") ? am["tournamentId"] : Json();
    record["stageId"] = field(am, "stageId") ? am["stageId"] : Json();
    record["groupId"] = field(am, "groupId") ? am["groupId"] : Json();
    record["matchId"] = matchId;
    record["entryId"] = entryId;
    record["active"] = true;
    record["reannouncements"] = Json::array({item});
    // The id can be taken although the search by match and entry found nothing. If entry A was
    // replaced by B, the record m1_A now names B; a new call for A builds m1_A again, and an
    // insert would meet an id in use.
    if (store.reannouncements.has(str(record, "_id")))
      store.upsert(store.reannouncements, record);
    else
      store.insert(store.reannouncements, std::move(record));
  } else if (type == change::CLEAR_REANNOUNCEMENTS) {
    const Json* existing = findReannouncement(store, str(c, "matchId"), str(c, "entryId"));
    if (!existing) return;
    // Clearing keeps the history: the record is set inactive and its items are marked, but nothing
    // is deleted. Adding a later reannouncement turns the record active again without touching
    // these marks.
    Json next = *existing;
    next["active"] = false;
    if (next.contains("reannouncements") && next["reannouncements"].is_array())
      for (auto& item : next["reannouncements"])
        if (item.is_object()) item["cleared"] = true;
    store.put(store.reannouncements, store.reannouncements.keyOf(*existing), std::move(next));
  }
}

// Each stage's matches are copied before the first removal, because the lookup gives pointers into
// the collection that is being emptied.
void removeActiveMatchesOfStages(TournamentRepos& store, const std::vector<std::string>& stageIds) {
  for (const std::string& s : stageIds)
    for (const Json& am : copies(store.activeMatches.where("stageId", s)))
      store.remove(store.activeMatches, store.activeMatches.keyOf(am));
}

// Keeps the matches that are on courts. The state of the match record itself is changed by
// matchesReducer, which later gets the same change, so the two have to handle announcing,
// unannouncing and replacing in step.
void activeMatchesReducer(TournamentRepos& store, std::string_view type, const Json& c) {
  if (type == change::ADD_ACTIVE_MATCHES) {
    for (const auto& am : payloadList(c, "activeMatches")) store.upsert(store.activeMatches, am);
  } else if (type == change::REMOVE_ACTIVE_MATCHES || type == change::REMOVE_COURTS) {
    // The court ids serve directly as keys here, so an active match is held under its court. That
    // is why the branches that start from a match id have to search by matchId.
    for (const auto& id : strings(c, "courtIds")) store.remove(store.activeMatches, id);
  } else if (type == change::REMOVE_ACTIVE_MATCHES_FROM_DISCIPLINE || type == change::REMOVE_DISCIPLINE) {
    // Active matches are reached through the stages of the discipline. The ids are collected
    // before the first removal.
    removeActiveMatchesOfStages(store, stageIdsOfDiscipline(store, str(c, "disciplineId")));
  } else if (type == change::REPLACE_ENTRY_IN_DISCIPLINE) {
    auto stageIds = strings(c, "stageIds");
    std::string oldId = str(c, "oldEntryId"), newId = str(c, "newEntryId");
    for (const std::string& s : stageIds)
      for (Json am : copies(store.activeMatches.where("stageId", s))) {
        // The contains test comes first because operator[] on a record without the field would add
        // it as null. Records in which no id was swapped are not written.
        if (!am.contains("entryIds") || !replaceInList(am["entryIds"], oldId, newId)) continue;
        {
          // The key is read in a statement of its own. As an argument beside std::move(am) it
          // could be worked out after the record was moved from, since the order of arguments is
          // not fixed.
          std::string key_ = store.activeMatches.keyOf(am);
          store.put(store.activeMatches, key_, std::move(am));
        }
      }
  } else if (type == change::REMOVE_GROUP_DATA) {
    for (const Json& am : copies(store.activeMatches.where("groupId", str(c, "groupId"))))
      store.remove(store.activeMatches, store.activeMatches.keyOf(am));
  } else if (type == change::REMOVE_MATCHES) {
    for (const auto& id : strings(c, "matchIds"))
      for (const Json& am : copies(store.activeMatches.where("matchId", id)))
        store.remove(store.activeMatches, store.activeMatches.keyOf(am));
  } else if (type == change::ANNOUNCE_MATCHES || type == change::UNANNOUNCE_MATCHES) {
    // One branch serves both changes, which differ only in the value of the flag.
    bool announced = type == change::ANNOUNCE_MATCHES;
    for (const auto& id : strings(c, "matchIds"))
      for (const Json& am : copies(store.activeMatches.where("matchId", id)))
        mergeFields(store, store.activeMatches, am, obj1("announced", announced));
  }
}

// Only the first hit is replaced: a-b-a with a replaced by c gives c-b-a. An empty search text
// gives the text back unchanged instead of putting the new text in front.
std::string replaceFirst(const std::string& text, const std::string& from, const std::string& to) {
  auto pos = text.find(from);
  if (from.empty() || pos == std::string::npos) return text;
  return text.substr(0, pos) + to + text.substr(pos + from.size());
}

// Keeps the standings rows. A row's id is its group and entry joined by an underscore, so the
// branches that change either of them must also rebuild the id and clear a row that already holds
// it.
void standingsReducer(TournamentRepos& store, std::string_view type, const Json& c) {
  if (type == change::UPDATE_STANDINGS) {
    for (const auto& row : payloadList(c, "standings")) store.upsert(store.standings, row);
  } else if (type == change::REMOVE_STANDINGS) {
    for (const auto& id : strings(c, "standingIds")) store.remove(store.standings, id, true);
  } else if (type == change::REMOVE_GROUP_DATA) {
    for (const Json& row : copies(store.standings.where("groupId", str(c, "groupId"))))
      store.remove(store.standings, store.standings.keyOf(row));
  } else if (type == change::MOVE_ENTRY_TO_DISCIPLINE) {
    auto groupId = optGroup(c);
    // Without a target group no new row id can be built, so the rows stay where they are.
    if (!groupId) return;
    std::string entryId = str(c, "entryId");
    for (Json row : copies(store.standings.where("entryId", entryId))) {
      if (str(row, "disciplineId") != str(c, "fromDisciplineId") || str(row, "stageId") != str(c, "fromStageId"))
        continue;
      // Taken before the fields change, because the put further down needs the key under which the
      // row is held now.
      std::string oldKey = store.standings.keyOf(row);
      row["_id"] = *groupId + "_" + entryId;
      row["disciplineId"] = str(c, "toDisciplineId");
      row["stageId"] = str(c, "toStageId");
      row["groupId"] = *groupId;
      // Clears the place for the moved row. If g1_e1 moves to group g2, its id becomes g2_e1, and
      // a row already held under that id is removed first. The comparison with the old key keeps a
      // row that stays in its group from being removed itself.
      if (row["_id"] != oldKey && store.standings.has(str(row, "_id"))) store.remove(store.standings, str(row, "_id"));
      store.put(store.standings, oldKey, std::move(row));
    }
  } else if (type == change::REPLACE_ENTRY_IN_DISCIPLINE) {
    auto stageIds = strings(c, "stageIds");
    std::string oldId = str(c, "oldEntryId"), newId = str(c, "newEntryId");
    for (const std::string& s : stageIds) {
      // Goes through all rows of the stage and not just those of the replaced entry, because the
      // rows of others can name it under opponents.
      for (Json row : copies(store.standings.where("stageId", s))) {
        std::string key = store.standings.keyOf(row);
        bool changed = false;
        if (str(row, "entryId") == oldId) {
          row["_id"] = str(row, "groupId") + "_" + newId;
          row["entryId"] = newId;
          changed = true;
        }
        const Json* opp = field(row, "opponents");
        if (opp && opp->is_object()) {
          auto hit = opp->find(oldId);
          // The old entry counts as an opponent only with a value other than 0 and null. With a 0
          // the map stays as it is, including the old id.
          if (hit != opp->end() && !(hit->is_number() && hit->get<double>() == 0) && !hit->is_null()) {
            // Builds a new object so that the renamed key keeps its place; erasing and adding
            // would put it last in a record whose field order is kept. It must be complete before
            // the assignment below, since opp points into the very field that is overwritten.
            Json next = Json::object();
            for (auto it = opp->begin(); it != opp->end(); ++it)
              next[replaceFirst(it.key(), oldId, newId)] = it.value();
            row["opponents"] = std::move(next);
            changed = true;
          }
        }
        // Rows that neither belong to the old entry nor name it are not written again.
        if (!changed) continue;
        std::string newKey = store.standings.keyOf(row);
        // Same clearing as for a moved entry: a row held for the new entry in this group gives way
        // to the one taken over. Rows changed only in opponents keep their key and skip this.
        if (newKey != key && store.standings.has(newKey)) store.remove(store.standings, newKey);
        store.put(store.standings, key, std::move(row));
      }
    }
  }
}

void entryFeePaymentsReducer(TournamentRepos& store, std::string_view type, const Json& c) {
  if (type == change::MARK_DISCIPLINES_PAID) {
    std::string playerId = str(c, "playerId");
    for (const auto& flagRecord : payloadList(c, "paymentFlags")) {
      std::string disciplineId = str(flagRecord, "disciplineId");
      const Json* discipline = store.disciplines.get(disciplineId);
      // The discipline is needed for its tournamentId. The throw ends the loop in the middle, and
      // flags that came earlier in the list have been stored by then.
      if (!discipline) throw EngineError("Discipline not found: " + disciplineId);
      Json payment = Json::object();
      payment["_id"] = playerId + "_" + disciplineId;
      payment["tournamentId"] = field(*discipline, "tournamentId") ? (*discipline)["tournamentId"] : Json();
      payment["disciplineId"] = disciplineId;
      payment["playerId"] = playerId;
      payment["paid"] = field(flagRecord, "paid") ? flagRecord["paid"] : Json();
      const Json* stored = nullptr;
      // The payment is searched by player and discipline, so one held under an id of another form
      // is found too. If several match, the last one is taken.
      for (const Json* p : store.entryFeePayments.where("playerId", playerId))
        if (str(*p, "disciplineId") == disciplineId) stored = p;
      if (stored) {
        // Takes over the held id so that the merge below does not change it. The merge also keeps
        // fields of the stored payment that are not set here.
        payment["_id"] = (*stored)["_id"];
        mergeFields(store, store.entryFeePayments, *stored, payment);
      } else {
        store.upsert(store.entryFeePayments, payment);
      }
    }
  } else if (type == change::REMOVE_DISCIPLINE) {
    for (const Json& p : copies(store.entryFeePayments.where("disciplineId", str(c, "disciplineId"))))
      store.remove(store.entryFeePayments, store.entryFeePayments.keyOf(p));
  } else if (type == change::REPLACE_ENTRY_IN_DISCIPLINE) {
    std::string d = str(c, "disciplineId"), oldId = str(c, "oldEntryId"), newId = str(c, "newEntryId");
    // The entry id is looked up as a player id, so payments move when the two are the same.
    // Payments stored under the ids of a team's players are not reached by the team's id.
    for (Json p : copies(store.entryFeePayments.where("playerId", oldId))) {
      if (str(p, "disciplineId") != d) continue;
      // The id contains the player, so the payment is removed under its old key and stored under
      // the new one. With upsert a payment already held for the new player does not stand in the
      // way.
      store.remove(store.entryFeePayments, store.entryFeePayments.keyOf(p));
      p["_id"] = newId + "_" + d;
      p["playerId"] = newId;
      store.upsert(store.entryFeePayments, p);
    }
  }
}

// Keeps the courts and the assignments of courts. Matches still active on a removed court are
// already gone, because activeMatchesReducer handles the same change earlier.
void courtsReducer(TournamentRepos& store, std::string_view type, const Json& c) {
  if (type == change::ADD_COURTS || type == change::SAVE_COURTS) {
    for (const auto& court : payloadList(c, "courts")) store.upsert(store.courts, court);
  } else if (type == change::REMOVE_COURTS) {
    for (const auto& id : strings(c, "courtIds")) {
      store.remove(store.courts, id);
      // Assignments go with their court, so none is left that points at a court no longer held.
      for (const Json& a : copies(store.courtAssignments.where("courtId", id)))
        store.remove(store.courtAssignments, store.courtAssignments.keyOf(a));
    }
  } else if (type == change::SAVE_COURT_ASSIGNMENTS) {
    for (const auto& a : payloadList(c, "assignments")) store.upsert(store.courtAssignments, a);
  } else if (type == change::REMOVE_DISCIPLINE || type == change::REMOVE_GROUP) {
    // Removing a discipline and removing a group differ only in the list that is searched and the
    // field that holds the id, so both share the loop.
    const char* listName = type == change::REMOVE_DISCIPLINE ? "disciplineIds" : "groupIds";
    std::string id = str(c, type == change::REMOVE_DISCIPLINE ? "disciplineId" : "groupId");
    for (Json a : copies(store.courtAssignments.all())) {
      // Only assignments that named the id are written. One whose list becomes empty stays in the
      // collection with an empty list.
      if (!a.contains(listName) || !removeFromList(a[listName], id)) continue;
      {
        std::string key_ = store.courtAssignments.keyOf(a);
        store.put(store.courtAssignments, key_, std::move(a));
      }
    }
  }
}

// Takes the result of a lookup, whose pointers lead into entryRelations itself. The copies are
// made before the first removal, since the removals may leave those pointers without a record.
void removeRelationsWhere(TournamentRepos& store, const Records& relations) {
  for (const Json& r : copies(relations)) store.remove(store.entryRelations, store.entryRelations.keyOf(r));
}

// Keeps the entries and the relations that tie them to disciplines, stages and groups. Relations
// are addressed in two ways: by the id that assignEntry builds when discipline and stage are
// known, and by a search over their fields otherwise.
void entriesReducer(TournamentRepos& store, std::string_view type, const Json& c) {
  if (type == change::ADD_ENTRY) {
    const Json* entry = field(c, "entry");
    if (!entry) throw EngineError("Entry (undefined) already exists");
    std::string id = store.entries.keyOf(*entry);
    // Adding a single entry is strict and throws for an id in use, while the list form below skips
    // such entries.
    if (store.entries.has(id)) throw EngineError("Entry (" + id + ") already exists");
    store.insert(store.entries, withoutAbsent(*entry));
  } else if (type == change::ADD_ENTRIES) {
    for (const auto& entry : payloadList(c, "entries")) {
      auto id = optStr(entry, "_id");
      // Each entry is stored before the next is checked, so a second entry with the same id in one
      // list is skipped as well.
      if (!id || store.entries.has(*id)) continue;
      store.insert(store.entries, withoutAbsent(entry));
    }
  } else if (type == change::REPLACE_ENTRY_IN_DISCIPLINE) {
    std::string d = str(c, "disciplineId"), oldId = str(c, "oldEntryId"), newId = str(c, "newEntryId");
    // First pass: relations that list the old id among their players, such as those of a team,
    // keep their id and get the new player in the same place. The second pass then deals with the
    // relations that belong to the old entry itself.
    for (Json r : copies(store.entryRelations.where("playerIds", oldId))) {
      if (str(r, "disciplineId") != d) continue;
      replaceInList(r["playerIds"], oldId, newId);
      {
        std::string key_ = store.entryRelations.keyOf(r);
        store.put(store.entryRelations, key_, std::move(r));
      }
    }
    for (const Json& r : copies(store.entryRelations.where("entryId", oldId))) {
      if (str(r, "disciplineId") != d) continue;
      // The entry is part of the relation's id, so e1-d1-s1 cannot be changed into e2-d1-s1 in
      // place. It is removed and assigned anew with the old stage, group and order; playerIds then
      // comes from the new entry, and entryMeta is not carried over.
      store.remove(store.entryRelations, store.entryRelations.keyOf(r));
      assignEntry(store, newId, str(r, "tournamentId"), d, str(r, "stageId"), optGroup(r), optOrder(r), nullptr);
    }
  } else if (type == change::ASSIGN_ENTRIES) {
    bool replaceOrder = flag(c, "replaceOrder");
    auto ids = strings(c, "entryIds");
    const Json* meta = field(c, "meta");
    const std::string tournamentId = str(c, "tournamentId"), disciplineId = str(c, "disciplineId"),
                      stageId = str(c, "stageId");
    const std::optional<std::string> groupId = optGroup(c);
    // Shared by the whole loop. With a highest order of 7, two new entries get 8 and 9 after a
    // single scan. This works because held relations keep their orders when no order is passed.
    RelationOrders orders(store);
    // With replaceOrder the orders are the positions counted from 1, so the first id gets 1.
    // Updating assignments and the check-in order count from 0.
    for (std::size_t k = 0; k < ids.size(); ++k)
      assignEntry(store, ids[k], tournamentId, disciplineId, stageId, groupId,
                  replaceOrder ? std::optional<std::int64_t>(static_cast<std::int64_t>(k) + 1) : std::nullopt, meta,
                  replaceOrder ? nullptr : &orders);
  } else if (type == change::UPDATE_ENTRY_ASSIGNMENTS) {
    bool replaceOrder = flag(c, "replaceOrder");
    auto ids = strings(c, "entryIds");
    // Here the positions start at 0. Without replaceOrder the orders are kept, but the group is
    // still set, or removed when the change has none.
    for (std::size_t k = 0; k < ids.size(); ++k)
      updateRelation(store, ids[k], str(c, "stageId"), optGroup(c),
                     replaceOrder ? std::optional<std::int64_t>(static_cast<std::int64_t>(k)) : std::nullopt);
  } else if (type == change::UNASSIGN_ENTRIES) {
    std::string d = str(c, "disciplineId");
    for (const auto& e : strings(c, "entryIds")) {
      // Ids that are not held as entries are skipped, even if a relation still lists them as a
      // player.
      if (!store.entries.has(e)) continue;
      // Matches the entry's own relations and those that list it as a player, so unassigning
      // player p1 also takes out a team that contains p1. Other disciplines are not touched.
      removeRelationsWhere(store, store.entryRelations.filter([&](const Json& r) {
        return str(r, "disciplineId") == d && (str(r, "entryId") == e || listHas(r, "playerIds", e));
      }));
    }
  } else if (type == change::MARK_ENTRY) {
    std::string id = str(c, "entryId");
    Json entry = requireEntry(store, id);
    const Json* color = field(c, "color");
    // An empty string, null and false count as no colour. Such a value is still stored in the
    // field below, but colorPublic and colorGlow are then taken off the entry.
    bool hasColor =
        color && ((color->is_string() && !color->get_ref<const std::string&>().empty()) ||
                  (!color->is_string() && !color->is_null() && !(color->is_boolean() && !color->get<bool>())));
    if (color && !color->is_discarded())
      entry["color"] = *color;
    else
      entry.erase("color");
    // The flag is stored as true or not at all, so marking an entry again without isPublic removes
    // an earlier one.
    if (hasColor && flag(c, "isPublic"))
      entry["colorPublic"] = true;
    else
      entry.erase("colorPublic");
    if (hasColor && flag(c, "glow"))
      entry["colorGlow"] = true;
    else
      entry.erase("colorGlow");
    store.put(store.entries, id, std::move(entry));
  } else if (type == change::PAUSE_ENTRY || type == change::UNPAUSE_ENTRY) {
    std::string id = str(c, "entryId");
    Json entry = requireEntry(store, id);
    entry["paused"] = type == change::PAUSE_ENTRY;
    store.put(store.entries, id, std::move(entry));
  } else if (type == change::DEACTIVATE_ENTRY || type == change::REACTIVATE_ENTRY) {
    bool deactivate = type == change::DEACTIVATE_ENTRY;
    std::string d = str(c, "disciplineId");
    for (const Json& r : copies(store.entryRelations.where("entryId", str(c, "entryId")))) {
      // Relations that are already in the wanted state are left out, so repeating the change
      // writes nothing.
      if (str(r, "disciplineId") != d || flag(r, "deactivated") == deactivate) continue;
      mergeFields(store, store.entryRelations, r, obj1("deactivated", deactivate));
    }
  } else if (type == change::REMOVE_ENTRY) {
    std::string id = str(c, "entryId");
    // Removing an unknown entry is no error, unlike marking or pausing one.
    if (!store.entries.has(id)) return;
    // Only relations owned by the entry go with it. A team's relation that lists it as a player
    // stays.
    removeRelationsWhere(store, store.entryRelations.where("entryId", id));
    store.remove(store.entries, id);
  } else if (type == change::UPDATE_CHECK_IN_ORDER) {
    auto ids = strings(c, "entryIds");
    for (std::size_t k = 0; k < ids.size(); ++k) {
      // Must match the id built in assignEntry. An id without a relation is skipped but still uses
      // up its position: for a, b and c with b missing, a gets 0 and c gets 2.
      std::string rid = ids[k] + "-" + str(c, "disciplineId") + "-" + str(c, "stageId");
      if (const Json* r = store.entryRelations.get(rid))
        mergeFields(store, store.entryRelations, Json(*r), obj1("order", static_cast<std::int64_t>(k)));
    }
  } else if (type == change::UPDATE_DRAW_ORDER) {
    auto ids = strings(c, "entryIds");
    std::string g = str(c, "groupId");
    // The position goes into drawOrder and leaves order alone. Relations of the same entry in
    // other groups are passed over.
    for (std::size_t k = 0; k < ids.size(); ++k)
      for (const Json& r : copies(store.entryRelations.where("entryId", ids[k])))
        if (str(r, "groupId") == g)
          mergeFields(store, store.entryRelations, r, obj1("drawOrder", static_cast<std::int64_t>(k)));
  } else if (type == change::MOVE_ENTRY_TO_DISCIPLINE) {
    std::string e = str(c, "entryId");
    std::string rid = e + "-" + str(c, "fromDisciplineId") + "-" + str(c, "fromStageId");
    // The tournament of the old relation is preferred, and the one held by the store is the
    // fallback when there is no old relation or it names none.
    std::string tournamentId = store.getTournamentId().value_or("");
    if (const Json* r = store.entryRelations.get(rid)) {
      // Has to be copied out before the removal on the next line, after which the pointer must not
      // be used.
      if (auto t = optStr(*r, "tournamentId")) tournamentId = *t;
      store.remove(store.entryRelations, rid);
    }
    // The moved entry takes a fresh order after the highest one held. Neither its old order nor
    // its entryMeta goes along. If it already has a relation in the target stage, just the group
    // of that one is set.
    assignEntry(store, e, tournamentId, str(c, "toDisciplineId"), str(c, "toStageId"), optGroup(c), std::nullopt,
                nullptr);
  } else if (type == change::UPDATE_ENTRY_BUCKETS) {
    std::string rid = str(c, "entryId") + "-" + str(c, "disciplineId") + "-" + str(c, "stageId");
    if (const Json* r = store.entryRelations.get(rid)) {
      Json next = *r;
      // Makes sure there is an object to write into. Other fields of an existing entryMeta are
      // kept, and a change without bucketAssignments stores null there.
      if (!next.contains("entryMeta") || !next["entryMeta"].is_object()) next["entryMeta"] = Json::object();
      next["entryMeta"]["bucketAssignments"] = field(c, "bucketAssignments") ? c["bucketAssignments"] : Json();
      store.put(store.entryRelations, rid, std::move(next));
    }
  } else if (type == change::REMOVE_GROUP) {
    // Relies on groupsReducer running later, because the stage is read from the group while it is
    // still held. An unknown group is passed over here and makes groupsReducer throw.
    const Json* group = store.groups.get(str(c, "groupId"));
    if (!group) return;
    std::string stageId = str(*group, "stageId");
    for (const Json& r : copies(store.entryRelations.where("groupId", str(c, "groupId"))))
      updateRelation(store, str(r, "entryId"), stageId, std::nullopt, std::nullopt);
  } else if (type == change::REMOVE_DISCIPLINE) {
    removeRelationsWhere(store, store.entryRelations.where("disciplineId", str(c, "disciplineId")));
  } else if (type == change::REMOVE_STAGE) {
    // A removed stage takes its entries' assignments with it, so no relation
    // points at a stage that no longer exists (also when an old log replays).
    removeRelationsWhere(store, store.entryRelations.where("stageId", str(c, "stageId")));
  }
}

void preRegistrationsReducer(TournamentRepos& store, std::string_view type, const Json& c) {
  if (type == change::ADD_PRE_REGISTRATION) {
    std::string d = str(c, "disciplineId");
    // Without a given order the new ones follow those already held: with 4 in the discipline, two
    // entries get 4 and 5. An entry that was pre-registered before also gets the new position.
    std::int64_t start =
        optOrder(c).value_or(static_cast<std::int64_t>(store.preRegistrations.count("disciplineId", d)));
    auto ids = strings(c, "entryIds");
    const Json* meta = field(c, "meta");
    for (std::size_t k = 0; k < ids.size(); ++k)
      preRegisterEntry(store, ids[k], str(c, "tournamentId"), d, start + static_cast<std::int64_t>(k), meta);
  } else if (type == change::REMOVE_PRE_REGISTRATION) {
    std::string d = str(c, "disciplineId");
    for (const auto& e : strings(c, "entryIds"))
      for (const Json& p : copies(store.preRegistrations.filter([&](const Json& p) {
             return str(p, "disciplineId") == d && (str(p, "entryId") == e || listHas(p, "playerIds", e));
           })))
        store.remove(store.preRegistrations, store.preRegistrations.keyOf(p));
  } else if (type == change::UPDATE_PRE_REGISTRATION_ORDER) {
    auto ids = strings(c, "entryIds");
    // Loops over the held pre-registrations and not over the given ids, so each one of the
    // discipline gets a position. An entry missing from the list gets -1, and an id without a
    // pre-registration has no effect.
    for (const Json& p : copies(store.preRegistrations.where("disciplineId", str(c, "disciplineId")))) {
      auto it = std::find(ids.begin(), ids.end(), str(p, "entryId"));
      std::int64_t pos = it == ids.end() ? -1 : static_cast<std::int64_t>(it - ids.begin());
      // The fallback of -2 is no position this loop can give, since those start at -1, so a
      // missing order is not taken for an unchanged one.
      if (integer(p, "order", -2) == pos && field(p, "order")) continue;
      mergeFields(store, store.preRegistrations, p, obj1("order", pos));
    }
  } else if (type == change::UPDATE_PRE_REGISTRATION_BUCKETS) {
    for (Json p : copies(store.preRegistrations.where("entryId", str(c, "entryId")))) {
      if (str(p, "disciplineId") != str(c, "disciplineId")) continue;
      // Same handling as for the buckets of a relation: an entryMeta that is missing or no object
      // is created, and an existing one keeps its other fields.
      if (!p.contains("entryMeta") || !p["entryMeta"].is_object()) p["entryMeta"] = Json::object();
      p["entryMeta"]["bucketAssignments"] = field(c, "bucketAssignments") ? c["bucketAssignments"] : Json();
      {
        std::string key_ = store.preRegistrations.keyOf(p);
        store.put(store.preRegistrations, key_, std::move(p));
      }
    }
  } else if (type == change::REMOVE_DISCIPLINE) {
    for (const Json& p : copies(store.preRegistrations.where("disciplineId", str(c, "disciplineId"))))
      store.remove(store.preRegistrations, store.preRegistrations.keyOf(p));
  } else if (type == change::REPLACE_ENTRY_IN_DISCIPLINE) {
    std::string d = str(c, "disciplineId"), oldId = str(c, "oldEntryId"), newId = str(c, "newEntryId");
    for (const Json& p : copies(store.preRegistrations.where("entryId", oldId))) {
      if (str(p, "disciplineId") != d) continue;
      // The entry is part of the id here too, so the record is removed and made anew for the new
      // entry. The order is kept, playerIds is read from the new entry, and the entryMeta is left
      // behind.
      store.remove(store.preRegistrations, store.preRegistrations.keyOf(p));
      preRegisterEntry(store, newId, str(p, "tournamentId"), d, optOrder(p), nullptr);
    }
  }
}

// A change that lacks its record throws here before anything is stored in this collection. The
// name is the payload field and also goes into the message.
void insertRecord(TournamentRepos& store, Collection& col, const Json& c, const char* name) {
  const Json* record = field(c, name);
  if (!record || !record->is_object()) throw EngineError(std::string("Change without ") + name);
  store.insert(col, withoutAbsent(*record));
}

// The message for a record that is not held, made only when needed.
using NotFoundText = std::string (*)(const std::string& id);

// Shared by the update branches of rounds, matches, groups, stages and disciplines. The id is
// checked first, so an unknown record throws whether or not the change brings a patch.
void mergeRecord(TournamentRepos& store, Collection& col, const Json& c, const char* idField, const char* name,
                 NotFoundText notFound) {
  // Gives the reference below something that outlives the call, so the usual case needs no copy of
  // the id.
  static const std::string noId;
  const Json& idValue = fieldValue(c, idField);
  const std::string& id = idValue.is_string() ? idValue.get_ref<const std::string&>() : noId;
  if (!col.has(id)) throw EngineError(notFound(id));
  const Json* patch = field(c, name);
  // A missing patch is not an error: the merge still runs, with nothing to merge.
  if (!patch || !patch->is_object()) {
    store.merge(col, id, Json::object());
    return;
  }
  // The usual patch has no key field and is passed on without a copy; only one that carries it
  // pays for the copy further down.
  if (!field(*patch, col.uniqueField().c_str())) {
    store.merge(col, id, *patch);  // as it is: nothing to leave out
    return;
  }
  Json p = *patch;
  p.erase(col.uniqueField());  // a patch never moves a record to another key
  store.merge(col, id, p);
}

void roundsReducer(TournamentRepos& store, std::string_view type, const Json& c) {
  if (type == change::ADD_ROUND) {
    insertRecord(store, store.rounds, c, "round");
  } else if (type == change::UPDATE_ROUND) {
    mergeRecord(store, store.rounds, c, "roundId", "round",
                [](const std::string&) { return std::string("Round not found"); });
  } else if (type == change::REMOVE_ROUND) {
    store.remove(store.rounds, str(c, "roundId"));
  } else if (type == change::REMOVE_GROUP_DATA) {
    for (const Json& r : copies(store.rounds.where("groupId", str(c, "groupId"))))
      store.remove(store.rounds, store.rounds.keyOf(r));
  }
}

// Writes the state and handles the start time: a pointer sets it, dropStart removes it, and with
// neither the old one stays. An id that is not held is ignored, unlike in the update branch, which
// throws.
void setMatchState(TournamentRepos& store, const std::string& id, const char* state, const Json* startTime,
                   bool dropStart) {
  const Json* stored = store.matches.get(id);
  if (!stored) return;
  Json next = *stored;
  next["state"] = state;
  if (startTime) next["startTime"] = *startTime;
  if (dropStart) next.erase("startTime");
  store.put(store.matches, id, std::move(next));
}

// Keeps the match records. Planning, announcing and taking back go through setMatchState, while
// the replace branch rewrites each place in which a match names the entry.
void matchesReducer(TournamentRepos& store, std::string_view type, const Json& c) {
  if (type == change::ADD_MATCHES) {
    for (const auto& m : payloadList(c, "matches")) store.insert(store.matches, withoutAbsent(m));
  } else if (type == change::REMOVE_MATCHES) {
    for (const auto& id : strings(c, "matchIds")) store.remove(store.matches, id);
  } else if (type == change::UPDATE_MATCH) {
    mergeRecord(store, store.matches, c, "matchId", "match",
                [](const std::string& id) { return "Match " + id + " not found"; });
  } else if (type == change::PLAN_MATCHES) {
    for (const auto& id : strings(c, "matchIds")) setMatchState(store, id, "planned", nullptr, false);
  } else if (type == change::ANNOUNCE_MATCHES) {
    // Read once, so all matches of the change get the same start. When the change has none, null
    // is stored instead of leaving an old time in place.
    Json start = field(c, "startTime") ? c["startTime"] : Json();
    for (const auto& id : strings(c, "matchIds")) setMatchState(store, id, "running", &start, false);
  } else if (type == change::UNANNOUNCE_MATCHES) {
    for (const auto& id : strings(c, "matchIds")) setMatchState(store, id, "planned", nullptr, true);
  } else if (type == change::UNPLAN_MATCHES) {
    for (const auto& id : strings(c, "matchIds")) setMatchState(store, id, "open", nullptr, true);
  } else if (type == change::REMOVE_ACTIVE_MATCHES_FROM_DISCIPLINE) {
    for (const std::string& s : stageIdsOfDiscipline(store, str(c, "disciplineId")))
      for (const Json& m : copies(store.matches.where("stageId", s))) {
        std::string state = str(m, "state");
        // Only planned and running matches go back to open; matches in other states stay as they
        // are. The start time is kept here, whereas unplanning removes it.
        if (state == "planned" || state == "running") setMatchState(store, str(m, "_id"), "open", nullptr, false);
      }
  } else if (type == change::REPLACE_ENTRY_IN_DISCIPLINE) {
    auto stageIds = strings(c, "stageIds");
    std::string oldId = str(c, "oldEntryId"), newId = str(c, "newEntryId");
    for (Json m : copies(store.matches.where("entryIds", oldId))) {
      if (!containsValue(stageIds, str(m, "stageId"))) continue;
      replaceInList(m["entryIds"], oldId, newId);
      if (m.contains("entries") && m["entries"].is_array())
        for (auto& side : m["entries"]) {
          if (side.is_string() && side.get_ref<const std::string&>() == oldId) side = newId;
          if (side.is_array()) replaceInList(side, oldId, newId);
        }
      if (m.contains("confirmations") && m["confirmations"].is_array())
        for (auto& list : m["confirmations"]) replaceInList(list, oldId, newId);
      {
        std::string key_ = store.matches.keyOf(m);
        store.put(store.matches, key_, std::move(m));
      }
    }
  } else if (type == change::REMOVE_GROUP_DATA) {
    for (const Json& m : copies(store.matches.where("groupId", str(c, "groupId"))))
      store.remove(store.matches, store.matches.keyOf(m));
  }
}

void groupsReducer(TournamentRepos& store, std::string_view type, const Json& c) {
  if (type == change::ADD_GROUP) {
    insertRecord(store, store.groups, c, "group");
  } else if (type == change::UPDATE_GROUP) {
    mergeRecord(store, store.groups, c, "groupId", "group",
                [](const std::string&) { return std::string("Group not found"); });
  } else if (type == change::REMOVE_GROUP) {
    std::string id = str(c, "groupId");
    const Json* group = store.groups.get(id);
    if (!group) throw EngineError("Group not found");
    // Copied out before the removal, because the group pointer must not be used after it.
    std::string stageId = str(*group, "stageId");
    store.remove(store.groups, id);
    std::vector<Json> rest = copies(store.groups.where("stageId", stageId));
    // Closes the gap left by the removed group: remaining orders 0, 1 and 3 become 0, 1 and 2, and
    // only the last of the three groups is written. The stable sort keeps groups with equal orders
    // in the sequence in which the lookup gave them.
    std::stable_sort(rest.begin(), rest.end(),
                     [](const Json& a, const Json& b) { return number(a, "order") < number(b, "order"); });
    for (std::size_t k = 0; k < rest.size(); ++k) {
      const Json* o = field(rest[k], "order");
      if (o && o->is_number() && o->get<double>() == static_cast<double>(k)) continue;
      mergeFields(store, store.groups, rest[k], obj1("order", static_cast<std::int64_t>(k)));
    }
  }
}

void stagesReducer(TournamentRepos& store, std::string_view type, const Json& c) {
  if (type == change::ADD_STAGE) {
    insertRecord(store, store.stages, c, "stage");
  } else if (type == change::UPDATE_STAGE) {
    mergeRecord(store, store.stages, c, "stageId", "stage",
                [](const std::string&) { return std::string("Stage not found"); });
  } else if (type == change::REMOVE_STAGE) {
    // Relations pointing at the stage are already gone, because entriesReducer handles this change
    // earlier. No existence check is made here, in contrast to removing a group.
    store.remove(store.stages, str(c, "stageId"));
  }
}

void disciplinesReducer(TournamentRepos& store, std::string_view type, const Json& c) {
  if (type == change::ADD_DISCIPLINE) {
    insertRecord(store, store.disciplines, c, "discipline");
  } else if (type == change::UPDATE_DISCIPLINE) {
    mergeRecord(store, store.disciplines, c, "disciplineId", "discipline",
                [](const std::string&) { return std::string("Discipline not found"); });
  } else if (type == change::REMOVE_DISCIPLINE) {
    // Runs near the end of the pass, so the payments reducer and the others have dealt with their
    // records of this discipline before it goes. The stages that name it are not changed by this.
    store.remove(store.disciplines, str(c, "disciplineId"));
  }
}

void tournamentReducer(TournamentRepos& store, std::string_view type, const Json& c) {
  if (type == change::ADD_TOURNAMENT) {
    const Json* t = field(c, "tournament");
    if (!t || !t->is_object()) throw EngineError("Change without tournament");
    store.setTournament(withoutAbsent(*t));
  } else if (type == change::UPDATE_TOURNAMENT) {
    const Json* patch = field(c, "tournament");
    // A missing patch becomes an empty one. The id is taken out so that an update cannot give the
    // tournament another id.
    Json p = patch && patch->is_object() ? *patch : Json::object();
    p.erase("_id");
    store.updateTournament(str(c, "tournamentId"), p);
  } else if (type == change::UPDATE_TOURNAMENT_OPTIONS) {
    std::string id = str(c, "tournamentId");
    auto held = store.getTournamentId();
    // Also guards the lines below, which use the stored tournament without a null check.
    if (!held || *held != id) throw EngineError("Tournament with id " + id + " not found");
    Json options = store.tournament()->contains("options") && (*store.tournament())["options"].is_object()
                       ? (*store.tournament())["options"]
                       : Json::object();
    const Json* given = field(c, "options");
    // The given options are laid over the held ones, and the full object is then passed to the
    // update. Options that the change does not name are therefore kept.
    if (given && given->is_object()) mergeInto(options, *given);
    store.updateTournament(id, obj1("options", std::move(options)));
  }
}

}  // namespace

// Built once on the first call and shared afterwards. The reducers compare with the constants and
// do not read this list, so a new type has to be entered here as well as in its reducer.
const std::vector<std::string>& changeTypes() {
  static const std::vector<std::string> types = {
      change::ADD_ACTIVE_MATCHES,
      change::REMOVE_ACTIVE_MATCHES,
      change::REMOVE_ACTIVE_MATCHES_FROM_DISCIPLINE,
      change::ADD_COURTS,
      change::REMOVE_COURTS,
      change::SAVE_COURTS,
      change::SAVE_COURT_ASSIGNMENTS,
      change::ADD_DISCIPLINE,
      change::UPDATE_DISCIPLINE,
      change::REMOVE_DISCIPLINE,
      change::MARK_DISCIPLINES_PAID,
      change::ADD_ENTRY,
      change::ADD_ENTRIES,
      change::REPLACE_ENTRY_IN_DISCIPLINE,
      change::ASSIGN_ENTRIES,
      change::UPDATE_ENTRY_ASSIGNMENTS,
      change::UNASSIGN_ENTRIES,
      change::MARK_ENTRY,
      change::PAUSE_ENTRY,
      change::UNPAUSE_ENTRY,
      change::DEACTIVATE_ENTRY,
      change::REACTIVATE_ENTRY,
      change::REMOVE_ENTRY,
      change::UPDATE_CHECK_IN_ORDER,
      change::UPDATE_DRAW_ORDER,
      change::MOVE_ENTRY_TO_DISCIPLINE,
      change::UPDATE_ENTRY_BUCKETS,
      change::ADD_GROUP,
      change::REMOVE_GROUP,
      change::REMOVE_GROUP_DATA,
      change::UPDATE_GROUP,
      change::ADD_MATCHES,
      change::REMOVE_MATCHES,
      change::UPDATE_MATCH,
      change::PLAN_MATCHES,
      change::ANNOUNCE_MATCHES,
      change::UNANNOUNCE_MATCHES,
      change::UNPLAN_MATCHES,
      change::ADD_PRE_REGISTRATION,
      change::REMOVE_PRE_REGISTRATION,
      change::UPDATE_PRE_REGISTRATION_ORDER,
      change::UPDATE_PRE_REGISTRATION_BUCKETS,
      change::ADD_REANNOUNCEMENT,
      change::CLEAR_REANNOUNCEMENTS,
      change::ADD_ROUND,
      change::UPDATE_ROUND,
      change::REMOVE_ROUND,
      change::ADD_STAGE,
      change::UPDATE_STAGE,
      change::REMOVE_STAGE,
      change::UPDATE_STANDINGS,
      change::REMOVE_STANDINGS,
      change::ADD_TOURNAMENT,
      change::UPDATE_TOURNAMENT,
      change::UPDATE_TOURNAMENT_OPTIONS,
  };
  return types;
}

bool isChange(const Json& record, const char* type) { return str(record, "change") == type; }

bool isTransient(const Json& change) { return flag(change, "transient"); }

// A payload that is no object is dropped and the change starts empty. The type is written after
// the payload, so a change field inside the payload cannot win.
Json makeChange(const char* type, Json payload) {
  Json c = payload.is_object() ? std::move(payload) : Json::object();
  c["change"] = type;
  std::string t = type;
  // Both standings changes are marked here, so callers that build them with this function need not
  // set the flag themselves.
  if (t == change::UPDATE_STANDINGS || t == change::REMOVE_STANDINGS) c["transient"] = true;
  return c;
}

void applyChangeToStore(TournamentRepos& store, const Json& c) {
  if (!c.is_object()) throw EngineError("A change must be an object");
  // The type is read in place (the change outlives the reducers, which never write to it).
  const Json& typeField = fieldValue(c, "change");
  const std::string_view type =
      typeField.is_string() ? std::string_view(typeField.get_ref<const std::string&>()) : std::string_view();
  // The order is part of the behaviour. When a group is removed, entriesReducer still needs to
  // read it before groupsReducer takes it away. A throw passes straight through, and nothing here
  // takes back what earlier reducers wrote, so a caller that needs all or nothing has to see to
  // that itself.
  reannouncementsReducer(store, type, c);
  activeMatchesReducer(store, type, c);
  standingsReducer(store, type, c);
  entryFeePaymentsReducer(store, type, c);
  courtsReducer(store, type, c);
  entriesReducer(store, type, c);
  preRegistrationsReducer(store, type, c);
  roundsReducer(store, type, c);
  matchesReducer(store, type, c);
  groupsReducer(store, type, c);
  stagesReducer(store, type, c);
  disciplinesReducer(store, type, c);
  tournamentReducer(store, type, c);
}

void applyChangeToStore(TournamentRepos& store, Json&& c) {
  // Of all reducers only the standings reducer acts on UPDATE_STANDINGS.
  if (c.is_object() && str(c, "change") == change::UPDATE_STANDINGS) {
    auto rows = c.find("standings");
    // Missing or malformed rows mean there is nothing to do, which matches the empty list that
    // payloadList gives on the other path.
    if (rows == c.end() || !rows->is_array()) return;
    // The rows are moved into the store to save a copy of each, so the caller must not use the
    // change's standings afterwards. Should another reducer ever act on this type, this shortcut
    // would pass it by.
    for (Json& row : *rows) store.upsert(store.standings, std::move(row));
    return;
  }
  // The cast spells out that the overload taking a const reference is meant, so the change is only
  // read from here on.
  applyChangeToStore(store, static_cast<const Json&>(c));
}

// Brings a transaction without a format, or with format 1, to the shape the reducers expect, in
// place. Any other format is left untouched, and since 2 is written at the end, a second call does
// nothing.
void migrateTransaction(Json& transaction, const TournamentRepos& store) {
  if (!transaction.is_object()) return;
  const Json* format = field(transaction, "format");
  if (format && !format->is_null() && !(format->is_number() && format->get<double>() == 1)) return;
  if (transaction.contains("changes") && transaction["changes"].is_array()) {
    for (auto& c : transaction["changes"]) {
      std::string type = str(c, "change");
      if (type == change::REPLACE_ENTRY_IN_DISCIPLINE) {
        // The reducers read stageIds from the change itself, so the list is filled in from the
        // stages held at the time of the call. A list already present is overwritten.
        c["stageIds"] = toJsonList(stageIdsOfDiscipline(store, str(c, "disciplineId")));
      } else if (type == change::ADD_GROUP || type == change::UPDATE_GROUP || type == change::ADD_STAGE ||
                 type == change::UPDATE_STAGE) {
        const char* name = (type == change::ADD_GROUP || type == change::UPDATE_GROUP) ? "group" : "stage";
        if (!c.contains(name) || !c[name].is_object()) continue;
        Json& record = c[name];
        // Records without the single field are left as they are. Otherwise a disciplineId of d1
        // becomes disciplineIds with d1 as its one element, which is the field
        // stageIdsOfDiscipline searches.
        if (!record.contains("disciplineId")) continue;
        record["disciplineIds"] = Json::array({record["disciplineId"]});
        record.erase("disciplineId");
      }
    }
  }
  // Set even when there are no changes to convert, so the transaction is not looked at again.
  transaction["format"] = 2;
}

}  // namespace zel
