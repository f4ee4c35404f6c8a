// Bridge commands over live mode objects, so that one mode keeps its random
// source from draw to draw (a seeded mode then repeats a whole tournament).
//
//   drawMode.create {modeId, seed?} -> handle (seeded source with a seed, else unseeded)
//   drawMode.destroy {handle} -> bool
//   drawMode.getConfig {handle}
//   drawMode.generateRoundName {handle, roundIndex, numRounds} -> {name, nameParams} | null
//   drawMode.newRound {handle, entryIds, rounds, winners, options, entryType, entryMeta} -> DrawRounds
//   drawMode.preDrawMatches {handle, entryIds, rounds, winners, entryType, options} -> PreDrawResult | null
//   drawMode.lateCheckInEnabled {handle, entryIds, rounds, options} -> bool
//   drawMode.createLateCheckInMeta {handle, standingsRows, options}
//   drawMode.lateCheckIn {handle, entryIds, rounds, newEntryIds, options, winners} -> DrawRounds
//   drawMode.partialRoundIndex {handle, entryIds, rounds} -> index | null
//   drawMode.isCheckInValid {handle, entryType, entries}
//   drawMode.filterStandings {handle, standingsRows}
//   drawMode.initializeFromSeed {handle, seed, options}
#include <memory>

#include "bridge/draw_args.hpp"
#include "bridge/handles.hpp"
#include "bridge/registry.hpp"
#include "modes/mode.hpp"

namespace zel::modes {

namespace {

using draw::bridgeargs::arg;
using draw::bridgeargs::idList;
using draw::bridgeargs::optionsArg;
using draw::bridgeargs::randomArg;
using draw::bridgeargs::textArg;

bridge::HandleTable<TournamentMode>& modes() {
  static bridge::HandleTable<TournamentMode> table("TournamentMode");
  return table;
}

TournamentMode& modeOf(const Json& args) {
  const Json& h = arg(args, "handle");
  if (!h.is_number_integer()) throw EngineError("Missing argument: handle");
  return modes().get(h.get<int>());
}

EntryIds entryIdsArg(const Json& args, const char* key = "entryIds") { return idList(args, key); }

Json optionalIndex(std::optional<int> i) { return i ? Json(*i) : Json(); }

void registerCommands() {
  using bridge::Registration;
  static std::vector<std::unique_ptr<Registration>> keep;
  auto add = [](const char* name, bridge::Command command) {
    keep.push_back(std::make_unique<Registration>(name, std::move(command)));
  };

  add("drawMode.create",
      [](const Json& args) -> Json { return modes().add(createMode(textArg(args, "modeId"), randomArg(args))); });
  add("drawMode.destroy", [](const Json& args) -> Json {
    const Json& h = arg(args, "handle");
    return h.is_number_integer() && modes().destroy(h.get<int>());
  });
  add("drawMode.getConfig", [](const Json& args) -> Json { return modeOf(args).getConfig().toJson(); });
  add("drawMode.generateRoundName", [](const Json& args) -> Json {
    TournamentMode& mode = modeOf(args);
    auto name = mode.generateRoundName(draw::bridgeargs::intArg(args, "roundIndex", 0, 1000000000),
                                       draw::bridgeargs::intArg(args, "numRounds", 0, 1000000000));
    return name ? toJson(*name) : Json();
  });
  add("drawMode.newRound", [](const Json& args) -> Json {
    TournamentMode& mode = modeOf(args);
    return toJson(mode.newRound(entryIdsArg(args), roundsFromJson(arg(args, "rounds")),
                                winnersFromJson(arg(args, "winners")), optionsArg(args),
                                textArg(args, "entryType", "single"), entryMetaFromJson(arg(args, "entryMeta"))));
  });
  add("drawMode.preDrawMatches", [](const Json& args) -> Json {
    TournamentMode& mode = modeOf(args);
    auto r = mode.preDrawMatches(entryIdsArg(args), roundsFromJson(arg(args, "rounds")),
                                 winnersFromJson(arg(args, "winners")), textArg(args, "entryType", "single"),
                                 optionsArg(args));
    return r ? toJson(*r) : Json();
  });
  add("drawMode.lateCheckInEnabled", [](const Json& args) -> Json {
    return modeOf(args).lateCheckInEnabled(entryIdsArg(args), roundsFromJson(arg(args, "rounds")), optionsArg(args));
  });
  add("drawMode.createLateCheckInMeta", [](const Json& args) -> Json {
    return modeOf(args).createLateCheckInMeta(arg(args, "standingsRows"), optionsArg(args));
  });
  add("drawMode.lateCheckIn", [](const Json& args) -> Json {
    TournamentMode& mode = modeOf(args);
    return toJson(mode.lateCheckIn(entryIdsArg(args), roundsFromJson(arg(args, "rounds")),
                                   entryIdsArg(args, "newEntryIds"), optionsArg(args),
                                   winnersFromJson(arg(args, "winners"))));
  });
  add("drawMode.partialRoundIndex", [](const Json& args) -> Json {
    return optionalIndex(modeOf(args).partialRoundIndex(entryIdsArg(args), roundsFromJson(arg(args, "rounds"))));
  });
  add("drawMode.isCheckInValid", [](const Json& args) -> Json {
    return modeOf(args).isCheckInValid(textArg(args, "entryType", "single"), idList(args, "entries", false));
  });
  add("drawMode.filterStandings",
      [](const Json& args) -> Json { return modeOf(args).filterStandings(arg(args, "standingsRows")); });
  add("drawMode.initializeFromSeed", [](const Json& args) -> Json {
    TournamentMode& mode = modeOf(args);
    return toJson(mode.initializeFromSeed(roundFromJson(arg(args, "seed")), optionsArg(args)));
  });
}

struct Registrar {
  Registrar() { registerCommands(); }
};
const Registrar registrar;

}  // namespace

}  // namespace zel::modes
