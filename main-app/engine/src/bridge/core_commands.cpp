// Bridge commands of the core helpers: ids, the transaction chain check, the
// record hasher with its digests, and the lists of change types and
// transaction names.
#include <optional>
#include <string>
#include <vector>

#include "bridge/command.hpp"
#include "bridge/registry.hpp"
#include "core/chain.hpp"
#include "core/changes.hpp"
#include "core/ids.hpp"
#include "core/record.hpp"
#include "core/record_hasher.hpp"
#include "core/transaction_names.hpp"
#include "util/errors.hpp"
#include "util/sha1.hpp"

namespace zel::bridge {

namespace {

const std::vector<CommandSpec>& coreCommands() {
  static const std::vector<CommandSpec> table = {
      command("ids.newId", "", "string", [](const Args&) -> Json { return newId(); }),
      command("ids.teamId", "members: json", "EntryId",
              [](const Args& a) -> Json {
                const Json& given = a.value("members");
                if (!given.is_string() && !given.is_array())
                  throw EngineError("Argument must be an id or a list of ids: members");
                // A side that is one entry id is its own id.
                if (given.is_string()) return given;
                std::vector<std::optional<std::string>> members;
                for (const auto& m : given)
                  members.push_back(m.is_string() ? std::optional<std::string>(m.get<std::string>()) : std::nullopt);
                return teamId(members);
              }),
      // The caller sorts its own list: the answer names the positions in sorted order.
      command("chain.validateTransactionChain", "transactions?: list, fullChain?: bool", "TransactionChainAnswer",
              [](const Args& a) -> Json {
                Json list = a.value("transactions");
                checkDepth(list);
                Json order = Json::array();
                for (std::size_t i : transactionOrder(list)) order.push_back(i);
                Json out = Json::object();
                out["result"] = validateTransactionChain(list, a.flag("fullChain", true));
                out["order"] = std::move(order);
                return out;
              }),
      // A serializer is a JavaScript function: the facade calls it and hands its text to hashString.
      command("recordHasher.hashObject", "record: json", "string",
              [](const Args& a) -> Json { return RecordHasher::hashObject(a.value("record")); }),
      command("recordHasher.assignHash", "record: json", "record",
              [](const Args& a) -> Json {
                Json record = a.value("record");
                return RecordHasher::assignHash(record);
              }),
      command("recordHasher.hashString", "text: text", "string",
              [](const Args& a) -> Json { return RecordHasher::hashString(a.text("text")); }),
      // Plain digests of a text's UTF-8 bytes (SHA-256 makes the revision suffix of stored transactions).
      command("digest.sha1", "text: text", "string", [](const Args& a) -> Json { return sha1Hex(a.text("text")); }),
      command("digest.sha256", "text: text", "string", [](const Args& a) -> Json { return sha256Hex(a.text("text")); }),
      // The pages name every change and every transaction by a translated text built from these.
      command("changes.types", "", "string[]", [](const Args&) -> Json { return changeTypes(); }),
      command("transactions.names", "", "string[]", [](const Args&) -> Json { return transactionNames(); }),
  };
  return table;
}

}  // namespace

void addCoreCommands(Registry& registry) {
  for (const auto& spec : coreCommands()) registry.add(spec);
}

}  // namespace zel::bridge
