#include "core/collection.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/record.hpp"
#include "util/errors.hpp"

namespace zel {

namespace {
// The index keys of one field's value: the text itself, or the texts of a list.
template <typename Fn>
void forEachIndexKey(const Json& value, Fn&& fn) {
  if (value.is_string()) {
    fn(value.get_ref<const std::string&>());
  } else if (value.is_array()) {
    for (const auto& item : value)
      if (item.is_string()) fn(item.get_ref<const std::string&>());
  }
}

// The field `name` of a record; null when it has none or is no object. Lengths are compared first
// (the library's find compares every key whole, each time through a call).
const Json* indexedField(const Json& record, const std::string& name) {
  if (!record.is_object()) return nullptr;
  for (const auto& member : record.get_ref<const Json::object_t&>())
    if (member.first.size() == name.size() && std::memcmp(member.first.data(), name.data(), name.size()) == 0)
      return &member.second;
  return nullptr;
}

template <typename Fn>
void forEachIndexValue(const Json& record, const std::string& field, Fn&& fn) {
  if (const Json* value = indexedField(record, field)) forEachIndexKey(*value, fn);
}

// The place of a field a merge added (it was not in the record before).
constexpr std::size_t kNoPlace = static_cast<std::size_t>(-1);
// Patches of up to this many fields are undone field by field.
constexpr std::size_t kFieldUndoUpTo = 16;

// The record as it was before a merge recorded as `before` and `places` (see Undo::Kind::Patched):
// the fields the merge added left out, the ones it set given their old values in their places, the
// ones it removed put back where they were. The other fields kept their order through the merge,
// so the record comes back field for field.
Json unpatched(const Json& record, Json& before, const std::vector<std::size_t>& places) {
  auto& byName = before.get_ref<Json::object_t&>();
  auto& fields = static_cast<Json::object_t::Container&>(byName);
  std::vector<std::pair<std::size_t, std::size_t>> removed;  // (old place, field of `before`)
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (places[i] != kNoPlace && !record.contains(fields[i].first)) removed.emplace_back(places[i], i);
  std::sort(removed.begin(), removed.end());
  Json out = Json::object();
  auto& members = out.get_ref<Json::object_t&>();
  members.reserve(record.size() + removed.size());
  auto next = removed.begin();
  auto putBackRemoved = [&](bool all) {
    for (; next != removed.end() && (all || next->first == members.size()); ++next)
      members.appendNew(fields[next->second].first) = std::move(fields[next->second].second);
  };
  for (const auto& [name, value] : record.get_ref<const Json::object_t&>()) {
    auto field = byName.find(name);
    const std::size_t i = static_cast<std::size_t>(field - byName.begin());
    if (field != byName.end() && places[i] == kNoPlace) continue;  // added by the merge
    putBackRemoved(false);
    members.appendNew(name) = field != byName.end() ? std::move(field->second) : value;
  }
  putBackRemoved(true);
  return out;
}

}  // namespace

Collection::Collection(std::string name, std::string uniqueField, std::vector<std::string> indexFields)
    : name_(std::move(name)), unique_(std::move(uniqueField)) {
  for (auto& f : indexFields) indexes_.push_back(Index{std::move(f), {}});
}

std::string Collection::keyOf(const Json& record) const {
  if (const Json* key = indexedField(record, unique_); key && key->is_string())
    return key->get_ref<const std::string&>();
  throw EngineError("Record without " + unique_ + " in " + name_);
}

const Json* Collection::get(const std::string& key) const {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) return nullptr;
  return &bySeq_.at(it->second);
}

const Json& Collection::insert(Json record) {
  std::string key = keyOf(record);
  auto [at, added] = byKey_.try_emplace(std::move(key), nextSeq_);
  if (!added) throw EngineError("Duplicate key " + at->first + " in " + name_);
  std::int64_t seq = nextSeq_++;
  if (recording_) undo_.push_back(Undo{Undo::Kind::Inserted, at->first, seq, Json(), nullptr, {}});
  indexAdd(seq, record);
  return bySeq_.emplace_hint(bySeq_.end(), seq, std::move(record))->second;
}

void Collection::replace(const std::string& key, Json record) {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) throw EngineError("Record not found: " + key + " in " + name_);
  std::string newKey = keyOf(record);
  std::int64_t seq = it->second;
  if (newKey != key && byKey_.count(newKey)) throw EngineError("Duplicate key " + newKey + " in " + name_);
  Json& stored = bySeq_.at(seq);
  if (recording_) undo_.push_back(Undo{Undo::Kind::Changed, key, seq, Json(), nullptr, {}});
  if (newKey != key) {
    byKey_.erase(it);
    byKey_.emplace(newKey, seq);
  }
  indexUpdate(seq, stored, record);
  if (recording_) undo_.back().record = std::move(stored);  // moved out: the old record costs no copy
  stored = std::move(record);
}

void Collection::modify(const std::string& key, const std::function<void(Json&)>& change) {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) throw EngineError("Record not found: " + key + " in " + name_);
  const std::int64_t seq = it->second;
  Json& stored = bySeq_.at(seq);
  std::vector<Json> before = indexedValues(stored);
  if (recording_) undo_.push_back(Undo{Undo::Kind::Changed, key, seq, stored, nullptr, {}});
  change(stored);
  for (std::size_t i = 0; i < indexes_.size(); ++i)
    reindex(indexes_[i], seq, before[i].is_discarded() ? nullptr : &before[i], indexedField(stored, indexes_[i].field));
}

const Json& Collection::merge(const std::string& key, const Json& patch) {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) throw EngineError("Record not found: " + key + " in " + name_);
  if (!patch.is_object()) throw EngineError("A patch must be an object");
  if (indexedField(patch, unique_)) throw EngineError("A merge cannot change " + unique_ + " in " + name_);
  const std::int64_t seq = it->second;
  Json& stored = bySeq_.at(seq);
  // The old values of the indexed fields the patch names (discarded: absent);
  // no other index can change.
  std::vector<std::pair<std::size_t, Json>> before;
  for (std::size_t i = 0; i < indexes_.size(); ++i) {
    if (!indexedField(patch, indexes_[i].field)) continue;
    const Json* old = indexedField(stored, indexes_[i].field);
    before.emplace_back(i, old ? *old : Json(Json::value_t::discarded));
  }
  if (recording_) undo_.push_back(mergeUndo(key, seq, stored, patch));
  mergeInto(stored, patch);
  for (auto& [i, old] : before)
    reindex(indexes_[i], seq, old.is_discarded() ? nullptr : &old, indexedField(stored, indexes_[i].field));
  return stored;
}

Collection::Undo Collection::mergeUndo(const std::string& key, std::int64_t seq, const Json& stored,
                                       const Json& patch) const {
  // A merge changes a few fields of a record: recording those keeps the undo small (a replayed
  // log records every change it applies). A large patch costs a search per field, so its record
  // is kept whole.
  if (patch.size() > kFieldUndoUpTo) return Undo{Undo::Kind::Changed, key, seq, stored, nullptr, {}};
  Undo undo{Undo::Kind::Patched, key, seq, Json::object(), nullptr, {}};
  const auto& members = static_cast<const Json::object_t::Container&>(stored.get_ref<const Json::object_t&>());
  auto& before = undo.record.get_ref<Json::object_t&>();
  before.reserve(patch.size());
  undo.places.reserve(patch.size());
  for (const auto& field : patch.get_ref<const Json::object_t&>()) {
    std::size_t place = kNoPlace;
    for (std::size_t i = 0; i < members.size(); ++i)
      if (members[i].first == field.first) {
        place = i;
        break;
      }
    before.appendNew(field.first) = place == kNoPlace ? absent() : members[place].second;  // patch keys are distinct
    undo.places.push_back(place);
  }
  return undo;
}

void Collection::reindex(Index& index, std::int64_t seq, const Json* before, const Json* after) {
  if ((before == nullptr) == (after == nullptr) && (!after || *after == *before)) return;  // same entries
  if (before)
    forEachIndexKey(*before, [&](const std::string& v) {
      auto m = index.map.find(v);
      if (m == index.map.end()) return;
      m->second.erase(seq);
      if (m->second.empty()) index.map.erase(m);
    });
  if (after) forEachIndexKey(*after, [&](const std::string& v) { index.map[v].insert(seq); });
}

bool Collection::remove(const std::string& key) {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) return false;
  std::int64_t seq = it->second;
  auto record = bySeq_.find(seq);
  indexRemove(seq, record->second);
  if (recording_) undo_.push_back(Undo{Undo::Kind::Removed, key, seq, std::move(record->second), nullptr, {}});
  bySeq_.erase(record);
  byKey_.erase(it);
  return true;
}

void Collection::clear() {
  if (recording_) {
    auto content = std::make_unique<Content>();
    content->bySeq.swap(bySeq_);
    content->byKey.swap(byKey_);
    for (auto& index : indexes_) {
      content->indexes.push_back(Index{index.field, {}});
      content->indexes.back().map.swap(index.map);
    }
    undo_.push_back(Undo{Undo::Kind::Cleared, std::string(), nextSeq_, Json(), std::move(content), {}});
  }
  bySeq_.clear();
  byKey_.clear();
  for (auto& index : indexes_) index.map.clear();
}

void Collection::swap(Collection& other) {
  if (other.name_ != name_) throw EngineError("Collections " + name_ + " and " + other.name_ + " differ");
  bySeq_.swap(other.bySeq_);
  byKey_.swap(other.byKey_);
  indexes_.swap(other.indexes_);
  std::swap(nextSeq_, other.nextSeq_);
}

void Collection::undoTo(std::size_t mark) {
  while (undo_.size() > mark) {
    Undo u = std::move(undo_.back());
    undo_.pop_back();
    switch (u.kind) {
      case Undo::Kind::Inserted: {
        auto record = bySeq_.find(u.seq);
        indexRemove(u.seq, record->second);
        bySeq_.erase(record);
        byKey_.erase(u.key);
        nextSeq_ = u.seq;
        break;
      }
      case Undo::Kind::Changed: {
        Json& stored = bySeq_.at(u.seq);
        std::string current = keyOf(stored);
        if (current != u.key) {
          byKey_.erase(current);
          byKey_.emplace(u.key, u.seq);
        }
        indexUpdate(u.seq, stored, u.record);
        stored = std::move(u.record);
        break;
      }
      case Undo::Kind::Patched: {
        Json& stored = bySeq_.at(u.seq);
        Json restored = unpatched(stored, u.record, u.places);
        indexUpdate(u.seq, stored, restored);
        stored = std::move(restored);
        break;
      }
      case Undo::Kind::Removed:
        indexAdd(u.seq, u.record);
        byKey_.emplace(u.key, u.seq);
        bySeq_.emplace(u.seq, std::move(u.record));
        break;
      case Undo::Kind::Cleared:
        // Everything recorded after the clear is undone already: the collection is empty.
        bySeq_.swap(u.content->bySeq);
        byKey_.swap(u.content->byKey);
        for (std::size_t i = 0; i < indexes_.size(); ++i) indexes_[i].map.swap(u.content->indexes[i].map);
        nextSeq_ = u.seq;
        break;
    }
  }
}

std::vector<const Json*> Collection::all() const {
  std::vector<const Json*> out;
  out.reserve(bySeq_.size());
  for (const auto& [seq, record] : bySeq_) out.push_back(&record);
  return out;
}

std::vector<const Json*> Collection::where(const std::string& field, const std::string& value) const {
  for (const auto& index : indexes_) {
    if (index.field != field) continue;
    std::vector<const Json*> out;
    auto it = index.map.find(value);
    if (it == index.map.end()) return out;
    // The numbers ascend, and the records of one value mostly follow one another (a group's
    // matches, a stage's rounds): the record after the one found is tried before a search.
    out.reserve(it->second.size());
    auto record = bySeq_.end();
    for (std::int64_t seq : it->second) {
      if (record != bySeq_.end()) ++record;
      if (record == bySeq_.end() || record->first != seq) record = bySeq_.find(seq);
      if (record == bySeq_.end()) bySeq_.at(seq);  // fails as a lookup of a missing record does
      out.push_back(&record->second);
    }
    return out;
  }
  return filter([&](const Json& record) {
    bool hit = false;
    forEachIndexValue(record, field, [&](const std::string& v) { hit = hit || v == value; });
    return hit;
  });
}

std::vector<const Json*> Collection::filter(const std::function<bool(const Json&)>& keep) const {
  std::vector<const Json*> out;
  for (const auto& [seq, record] : bySeq_)
    if (keep(record)) out.push_back(&record);
  return out;
}

std::size_t Collection::count(const std::string& field, const std::string& value) const {
  return where(field, value).size();
}

void Collection::indexAdd(std::int64_t seq, const Json& record) {
  for (auto& index : indexes_)
    forEachIndexValue(record, index.field, [&](const std::string& v) { index.map[v].insert(seq); });
}

std::vector<Json> Collection::indexedValues(const Json& record) const {
  std::vector<Json> out;
  out.reserve(indexes_.size());
  for (const auto& index : indexes_) {
    const Json* value = indexedField(record, index.field);
    out.push_back(value ? *value : Json(Json::value_t::discarded));
  }
  return out;
}

void Collection::indexUpdate(std::int64_t seq, const Json& before, const Json& after) {
  for (auto& index : indexes_) {
    const Json* b = indexedField(before, index.field);
    const Json* a = indexedField(after, index.field);
    if ((b == nullptr) == (a == nullptr) && (!a || *a == *b)) continue;  // same values: same entries
    forEachIndexValue(before, index.field, [&](const std::string& v) {
      auto it = index.map.find(v);
      if (it == index.map.end()) return;
      it->second.erase(seq);
      if (it->second.empty()) index.map.erase(it);
    });
    forEachIndexValue(after, index.field, [&](const std::string& v) { index.map[v].insert(seq); });
  }
}

void Collection::indexRemove(std::int64_t seq, const Json& record) {
  for (auto& index : indexes_)
    forEachIndexValue(record, index.field, [&](const std::string& v) {
      auto it = index.map.find(v);
      if (it == index.map.end()) return;
      it->second.erase(seq);
      if (it->second.empty()) index.map.erase(it);
    });
}

}  // namespace zel
