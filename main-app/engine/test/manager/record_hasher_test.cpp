/*
 * Pins the hash that RecordHasher gives a record, against digests computed outside this code. The
 * path runs from record to JSON text without the hash field, then to bytes, then to SHA-1, and the
 * tests take these stages one by one before repeating them through the bridge commands. A change
 * in field order, number format or byte encoding alters the hashes and breaks the match with
 * JavaScript.
 */
#include "core/record_hasher.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "bridge/registry.hpp"

using namespace zel;

namespace {
// Expected digests computed with Node: JSON.stringify of the record, fed to
// SHA-1 one byte per character below U+0100 and as UTF-8 above.
const char* kRecord =
    R"({"_id":"g_e","order":2,"points":1.5,"ratio":1.0,"name":"J\u00fcrgen \u201cJ\u201d \ud83d\ude00","tags":["a\n",null,true]})";
}  // namespace

TEST(RecordHasher, HashesTheJavaScriptTextOfTheRecord) {
  // The ratio of 1.0 matters: JavaScript prints it as 1, so the digest matches only if the text
  // drops the fraction as well.
  Json record = Json::parse(kRecord);
  EXPECT_EQ(RecordHasher::hashObject(record), "2e145a5dc4cd3c0a4f9969d3459ba44b0483f649");
}

TEST(RecordHasher, SameRecordSameHashOneFieldChangedDifferentHash) {
  Json record = Json::parse(kRecord);
  std::string first = RecordHasher::hashObject(record);
  // SHA-1 has 20 bytes, hence 40 lower-case hex digits.
  EXPECT_TRUE(std::regex_match(first, std::regex("^[0-9a-f]{40}$")));
  EXPECT_EQ(RecordHasher::hashObject(record), first);
  Json changed = record;
  changed["order"] = 3;
  EXPECT_NE(RecordHasher::hashObject(changed), first);
}

TEST(RecordHasher, HashFieldIsLeftOut) {
  Json record = Json::parse(kRecord);
  Json withHash = record;
  withHash["hash"] = "anything";
  EXPECT_EQ(RecordHasher::hashObject(withHash), RecordHasher::hashObject(record));
  // a hash field in the middle is left out as well
  Json middle = Json::parse(R"({"a":1,"hash":"x","b":2})");
  // Comparing with the hash of plain text also fixes the format: compact JSON without spaces, and
  // no gap where the field was.
  EXPECT_EQ(RecordHasher::hashObject(middle), RecordHasher::hashString(R"({"a":1,"b":2})"));
}

// The values are the same with the first two fields swapped. The text is not sorted before
// hashing, so the digests differ.
TEST(RecordHasher, FieldOrderMatters) {
  Json reordered = Json::parse(
      R"({"order":2,"_id":"g_e","points":1.5,"ratio":1.0,"name":"J\u00fcrgen \u201cJ\u201d \ud83d\ude00","tags":["a\n",null,true]})");
  EXPECT_EQ(RecordHasher::hashObject(reordered), "e0df9dc4e09e4ff8bb1788e95825e89c4b5e7f3e");
  EXPECT_NE(RecordHasher::hashObject(reordered), RecordHasher::hashObject(Json::parse(kRecord)));
}

// A missing hash is appended at the end, and an old one is replaced where it stands.
TEST(RecordHasher, AssignHashSetsTheHashAndKeepsItsPlace) {
  Json record = Json::parse(R"({"a":1,"b":2})");
  RecordHasher::assignHash(record);
  EXPECT_EQ(record.dump(), R"({"a":1,"b":2,"hash":")" + RecordHasher::hashString(R"({"a":1,"b":2})") + "\"}");
  Json stale = Json::parse(R"({"a":1,"hash":"stale","b":2})");
  RecordHasher::assignHash(stale);
  EXPECT_EQ(stale.begin().key(), "a");
  EXPECT_EQ(std::next(stale.begin()).key(), "hash");
  // Both records are the same without their hash field, so neither the stale value nor its
  // position may influence the new hash.
  EXPECT_EQ(stale["hash"], record["hash"]);
}

TEST(RecordHasher, SerializerTextWins) {
  Json record = Json::parse(R"({"a":1})");
  // The serializer ignores the record, so the digest must be the SHA-1 of "abc".
  auto serializer = [](const Json& r) { return "abc"; };
  EXPECT_EQ(RecordHasher::hashObject(record, serializer), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(RecordHasher, OneBytePerCharacterBelow256) {
  // U+00E9 enters as the single byte 0xE9 (not its UTF-8 form), characters
  // above U+00FF as UTF-8.
  EXPECT_EQ(RecordHasher::digestBytes("\xc3\xa9"), std::string("\xe9"));
  EXPECT_EQ(RecordHasher::hashString("\xc3\xa9"), "1599e9fa41ec68c80230491902786bee889f5bcb");
  // The plain letter stays one byte, while the euro sign, above U+00FF, keeps its three UTF-8
  // bytes.
  EXPECT_EQ(RecordHasher::digestBytes("a\xe2\x82\xac"), std::string("a\xe2\x82\xac"));
  EXPECT_EQ(RecordHasher::hashString(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

// The record passes through the registry as a JSON argument and must give the same digest as the
// direct call, so nothing in it may change on the way.
TEST(RecordHasher, BridgeCommands) {
  auto& registry = bridge::Registry::instance();
  Json record = Json::parse(kRecord);
  EXPECT_EQ(registry.call("recordHasher.hashObject", {{"record", record}}), "2e145a5dc4cd3c0a4f9969d3459ba44b0483f649");
  Json assigned = registry.call("recordHasher.assignHash", {{"record", record}});
  EXPECT_EQ(assigned["hash"], "2e145a5dc4cd3c0a4f9969d3459ba44b0483f649");
  EXPECT_EQ(registry.call("recordHasher.hashString", {{"text", "abc"}}), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(registry.call("digest.sha256", {{"text", "abc"}}),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
