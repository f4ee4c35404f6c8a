#pragma once
// One collection of plain records keyed by a unique string field, with
// secondary indexes on chosen fields. Records come back in insertion order
// (an update keeps a record's place), which is also the order the snapshot
// and every unsorted query use.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "util/json.hpp"

namespace zel {

class Collection {
 public:
  Collection(std::string name, std::string uniqueField, std::vector<std::string> indexFields);

  const std::string& name() const { return name_; }
  const std::string& uniqueField() const { return unique_; }
  // The unique key of a record; fails when the record has none.
  std::string keyOf(const Json& record) const;

  const Json* get(const std::string& key) const;
  bool has(const std::string& key) const { return byKey_.count(key) > 0; }
  // Inserts and gives the stored record; fails with "Duplicate key <key> in
  // <collection>" when the key is held.
  const Json& insert(Json record);
  // Replaces the stored record of the same key in place (its position stays).
  // When the key changes, the record moves to the new key (same position).
  void replace(const std::string& key, Json record);
  // Changes the stored record of `key` in place; `change` must keep its unique
  // key. Indexes follow the fields that changed. Fails like replace when the
  // key is not held.
  void modify(const std::string& key, const std::function<void(Json&)>& change);
  // Lays `patch` over the stored record of `key` in place, as mergeInto does,
  // and gives the stored record. A patch naming the unique field fails.
  // Only the indexes of fields the patch names are looked at. Fails like
  // replace when the key is not held.
  const Json& merge(const std::string& key, const Json& patch);
  bool remove(const std::string& key);
  void clear();
  // Exchanges the records (and indexes) with a collection of the same kind.
  void swap(Collection& other);

  // Undo: while recording, every write keeps what it replaced (a removed
  // record, the record before a change, the whole content before a clear), so
  // that undoTo() can take the writes back to an earlier mark: the records,
  // their order and the indexes are then exactly as they were at the mark.
  void setRecording(bool on) { recording_ = on; }
  bool recording() const { return recording_; }
  std::size_t undoMark() const { return undo_.size(); }
  void undoTo(std::size_t mark);
  // Forgets what was recorded (the writes since are kept).
  void dropUndo() { undo_.clear(); }

  std::size_t size() const { return bySeq_.size(); }
  std::vector<const Json*> all() const;
  // Records whose `field` equals `value` (or, for a list field, holds it).
  std::vector<const Json*> where(const std::string& field, const std::string& value) const;
  std::vector<const Json*> filter(const std::function<bool(const Json&)>& keep) const;
  std::size_t count(const std::string& field, const std::string& value) const;

 private:
  // The sequence numbers of the records under one value of an index, ascending. A new record has
  // the highest number so far, so entries nearly always go at the end: a sorted list takes them
  // with an append where a tree took a node and a rebalancing for each.
  class SeqList {
   public:
    void insert(std::int64_t seq) {
      if (seqs_.empty() || seqs_.back() < seq) {
        seqs_.push_back(seq);
        return;
      }
      auto at = std::lower_bound(seqs_.begin(), seqs_.end(), seq);
      if (*at != seq) seqs_.insert(at, seq);
    }
    void erase(std::int64_t seq) {
      auto at = std::lower_bound(seqs_.begin(), seqs_.end(), seq);
      if (at != seqs_.end() && *at == seq) seqs_.erase(at);
    }
    bool empty() const { return seqs_.empty(); }
    std::size_t size() const { return seqs_.size(); }
    std::vector<std::int64_t>::const_iterator begin() const { return seqs_.begin(); }
    std::vector<std::int64_t>::const_iterator end() const { return seqs_.end(); }

   private:
    std::vector<std::int64_t> seqs_;
  };
  struct Index {
    std::string field;
    std::unordered_map<std::string, SeqList> map;
  };
  void indexAdd(std::int64_t seq, const Json& record);
  void indexRemove(std::int64_t seq, const Json& record);
  // Moves the record's index entries from the old record's values to the new
  // one's, touching only the indexes whose field differs.
  void indexUpdate(std::int64_t seq, const Json& before, const Json& after);
  // Moves the record's entries of one index from the field's old value to its
  // new one (nullptr: the field is absent).
  static void reindex(Index& index, std::int64_t seq, const Json* before, const Json* after);
  // The indexed fields' values of a record (absent fields as discarded).
  std::vector<Json> indexedValues(const Json& record) const;

  struct Content {
    std::map<std::int64_t, Json> bySeq;
    std::unordered_map<std::string, std::int64_t> byKey;
    std::vector<Index> indexes;
  };
  // One recorded write. Inserted: `key` went in at `seq`. Changed: the record
  // at `seq` was `record` under `key` (its key now may differ). Patched: a
  // merge changed the fields of the record at `seq` that `record` names;
  // `record` holds their values before it (absent(): the field was not there)
  // and `places` their places in the record then. Removed: `record` was at
  // `seq` under `key`. Cleared: `content` was everything.
  struct Undo {
    enum class Kind { Inserted, Changed, Patched, Removed, Cleared } kind;
    std::string key;
    std::int64_t seq = 0;
    Json record;
    std::unique_ptr<Content> content;
    std::vector<std::size_t> places;
  };
  // The undo of a merge of `patch` into `stored`: the patched fields alone
  // (a whole copy of the record for a large patch).
  Undo mergeUndo(const std::string& key, std::int64_t seq, const Json& stored, const Json& patch) const;

  std::string name_;
  std::string unique_;
  std::map<std::int64_t, Json> bySeq_;
  std::unordered_map<std::string, std::int64_t> byKey_;
  std::vector<Index> indexes_;
  std::int64_t nextSeq_ = 0;
  bool recording_ = false;
  std::vector<Undo> undo_;
};

}  // namespace zel
