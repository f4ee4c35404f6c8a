#pragma once
// LegacyExportConverter: turns a tournament file of the previous product
// generation (one discipline, qualifying groups followed by elimination trees;
// recognised by its lists `qualifying` and `eliminations`) into the nested
// shape of the public export, every produced record hashed the same way.
//
// Ids of the produced records: discipline "<id>_d1", qualifying stage
// "<id>_s1", elimination stage "<id>_s2", standings rows
// "<groupId>_<entryId>"; groups, rounds, matches, courts and entries keep the
// file's ids.
//
// A file that cannot be read fails with an EngineError before anything is
// produced: "Unknown name type: ", "Unknown entry type: ", "Unknown mode: ",
// "Unknown renderer: " (each followed by the value), "Pre-registration no
// partner is not supported", and "Invalid legacy export: " followed by what is
// wrong with its structure.
#include "util/json.hpp"

namespace zel {

class LegacyExportConverter {
 public:
  // The export shape with the override's fields laid over its top level.
  static Json convert(const Json& legacyExport, const Json& override = Json::object());
};

}  // namespace zel
