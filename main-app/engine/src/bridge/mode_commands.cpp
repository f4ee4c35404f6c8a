// Bridge commands of the tournament modes: the mode registry and its static
// configuration, and live mode objects, so that one mode keeps its random
// source from draw to draw (a seeded mode then repeats a whole tournament).
//
//   drawMode.create {modeId, seed?} -> handle (seeded source with a seed, else unseeded)
//   drawMode.destroy {handle} -> bool; drawMode.<operation> {handle, ...} the operations of
//   TournamentMode with their arguments by name.
#include <memory>
#include <optional>
#include <string>

#include "bridge/command.hpp"
#include "bridge/draw_args.hpp"
#include "bridge/handles.hpp"
#include "bridge/registry.hpp"
#include "modes/mode.hpp"

namespace zel::bridge {

namespace {

using draw::bridgeargs::idList;
using draw::bridgeargs::optionsArg;
using draw::bridgeargs::randomArg;
using modes::TournamentMode;

// Holds the live mode objects for the whole process. The table is a function-local static, so it
// is built on the first call and does not depend on the start-up order of other globals.
// drawMode.create adds to it, drawMode.destroy removes from it, and modeOperation looks its target
// up here. What lasts between commands is the mode object with its random source; entries, rounds
// and winners come in again with the arguments of the call that needs them.
HandleTable<TournamentMode>& modeObjects() {
  static HandleTable<TournamentMode> table("TournamentMode");
  return table;
}

// Tests the optional itself and not the number in it, so index 0 is returned as 0 and only a
// missing index becomes null.
Json optionalIndex(std::optional<int> i) { return i ? Json(*i) : Json(); }

// An operation of the live mode object named by "handle".
CommandSpec modeOperation(const std::string& name, std::string_view args, std::string result,
                          std::function<Json(TournamentMode&, const Args&)> run) {
  // The handle is put in front of the operation's own arguments: "entryIds?: ids, rounds?: list"
  // becomes "handle: int, entryIds?: ids, rounds?: list". An operation without arguments, such as
  // getConfig, gets just "handle: int", because a trailing comma would leave an empty argument in
  // the declaration.
  std::string declared = args.empty() ? std::string("handle: int") : "handle: int, " + std::string(args);
  // `run` is captured by value because the spec outlives this call. The handle is resolved when
  // the command runs, not when it is registered, so one spec serves whatever mode objects exist at
  // that time.
  return command("drawMode." + name, declared, std::move(result),
                 [run](const Args& a) -> Json { return run(modeObjects().get(a.int32("handle")), a); });
}

// Built once, on the first call, and then kept. The "modes." commands need no handle: they ask the
// registry functions or build a mode for the one call. The "drawMode." commands work on
// modeObjects().
const std::vector<CommandSpec>& modeCommands() {
  static const std::vector<CommandSpec> table = {
      // ---- the registry
      command("modes.modeIds", "", "TournamentModeId[]", [](const Args&) -> Json { return modes::modeIds(); }),
      command("modes.lookupModeConfig", "modeId: text", "ModeConfig",
              [](const Args& a) -> Json { return modes::lookupModeConfig(a.text("modeId")).toJson(); }),
      command("modes.stageKindOfMode", "modeId: text", "StageKind",
              [](const Args& a) -> Json { return modes::stageKindOfMode(a.text("modeId")); }),
      command("modes.isEliminationMode", "modeId?: text", "boolean",
              [](const Args& a) -> Json { return modes::isEliminationMode(a.optText("modeId")); }),
      command("modes.distinctEntriesOfRounds", "matches: list, flattenTeams?: bool", "EntryId[]",
              [](const Args& a) -> Json {
                // `matches` is the match list of a single round, hence roundFromJson here, while
                // the operations below read whole tournaments with roundsFromJson.
                return modes::distinctEntriesOfRounds(modes::roundFromJson(a.value("matches")), a.flag("flattenTeams"));
              }),
      command("modes.generateRoundName", "modeId: text, roundIndex: int, numRounds: int", "RoundName | null",
              [](const Args& a) -> Json {
                // This mode exists just for the call. It is created without a random source
                // argument and never enters modeObjects(), so the caller gets no handle and has
                // nothing to destroy.
                auto mode = modes::createMode(a.text("modeId"));
                auto name = mode->generateRoundName(a.int32("roundIndex"), a.int32("numRounds"));
                return name ? modes::toJson(*name) : Json();
              }),
      command("modes.isCheckInValid", "modeId: text, entryType: text, entryIds: ids", "boolean",
              [](const Args& a) -> Json {
                // A temporary mode again. Here the entry type must be named and the list is called
                // `entryIds`; the drawMode operation of the same name calls it `entries` and falls
                // back to "single".
                auto mode = modes::createMode(a.text("modeId"));
                return mode->isCheckInValid(a.text("entryType"), a.ids("entryIds"));
              }),

      // ---- live mode objects
      command("drawMode.create", "modeId: text, seed?: int", "number",
              [](const Args& a) -> Json {
                // The source made from `seed` goes into the mode and stays with it, so a later
                // draw continues where the previous one stopped. To repeat a seeded tournament, a
                // caller must therefore repeat the same operations in the same order on a new
                // handle; an additional draw in between can change those after it.
                return modeObjects().add(modes::createMode(a.text("modeId"), randomArg(a.all())));
              }),
      command("drawMode.destroy", "handle: int", "boolean",
              [](const Args& a) -> Json { return modeObjects().destroy(a.int32("handle")); }),
      modeOperation("getConfig", "", "ModeConfig",
                    [](TournamentMode& m, const Args&) -> Json { return m.getConfig().toJson(); }),
      modeOperation("generateRoundName", "roundIndex: int, numRounds: int", "RoundName | null",
                    [](TournamentMode& m, const Args& a) -> Json {
                      auto name = m.generateRoundName(a.int32("roundIndex"), a.int32("numRounds"));
                      // A round for which the mode has no name gives null, as the declared result
                      // says.
                      return name ? modes::toJson(*name) : Json();
                    }),
      modeOperation("newRound",
                    "entryIds?: ids, rounds?: list, winners?: list, options?: record, entryType?: text, "
                    "entryMeta?: record",
                    "DrawRounds",
                    [](TournamentMode& m, const Args& a) -> Json {
                      // The mode receives the tournament so far as arguments, and the answer is a
                      // list of rounds, not one round. A missing entryType counts as "single".
                      return modes::toJson(
                          m.newRound(idList(a.all(), "entryIds"), modes::roundsFromJson(a.value("rounds")),
                                     modes::winnersFromJson(a.value("winners")), optionsArg(a.all()),
                                     a.text("entryType", "single"), modes::entryMetaFromJson(a.value("entryMeta"))));
                    }),
      modeOperation("preDrawMatches",
                    "entryIds?: ids, rounds?: list, winners?: list, entryType?: text, options?: record",
                    "PreDrawResult | null",
                    [](TournamentMode& m, const Args& a) -> Json {
                      // The parameter order differs from newRound: here the entry type comes
                      // before the options, there it comes after them.
                      auto r = m.preDrawMatches(idList(a.all(), "entryIds"), modes::roundsFromJson(a.value("rounds")),
                                                modes::winnersFromJson(a.value("winners")),
                                                a.text("entryType", "single"), optionsArg(a.all()));
                      // An empty result means that there is no pre-draw; it is passed on as null
                      // and is not an error.
                      return r ? modes::toJson(*r) : Json();
                    }),
      modeOperation("lateCheckInEnabled", "entryIds?: ids, rounds?: list, options?: record", "boolean",
                    [](TournamentMode& m, const Args& a) -> Json {
                      return m.lateCheckInEnabled(idList(a.all(), "entryIds"), modes::roundsFromJson(a.value("rounds")),
                                                  optionsArg(a.all()));
                    }),
      modeOperation("createLateCheckInMeta", "standingsRows?: list, options?: record", "EntryMeta",
                    [](TournamentMode& m, const Args& a) -> Json {
                      return m.createLateCheckInMeta(a.value("standingsRows"), optionsArg(a.all()));
                    }),
      modeOperation("lateCheckIn", "entryIds?: ids, rounds?: list, newEntryIds?: ids, options?: record, winners?: list",
                    "DrawRounds",
                    [](TournamentMode& m, const Args& a) -> Json {
                      // The new ids are handed over as their own list and are not merged into
                      // `entryIds` here, so the mode can tell the newcomers from the entries it is
                      // given as existing.
                      return modes::toJson(m.lateCheckIn(idList(a.all(), "entryIds"),
                                                         modes::roundsFromJson(a.value("rounds")),
                                                         idList(a.all(), "newEntryIds"), optionsArg(a.all()),
                                                         modes::winnersFromJson(a.value("winners"))));
                    }),
      modeOperation("partialRoundIndex", "entryIds?: ids, rounds?: list", "number | null",
                    [](TournamentMode& m, const Args& a) -> Json {
                      // Goes through optionalIndex because round 0 is a valid answer and must stay
                      // distinct from "no such round".
                      return optionalIndex(
                          m.partialRoundIndex(idList(a.all(), "entryIds"), modes::roundsFromJson(a.value("rounds"))));
                    }),
      modeOperation("isCheckInValid", "entryType?: text, entries?: ids", "boolean",
                    [](TournamentMode& m, const Args& a) -> Json {
                      return m.isCheckInValid(a.text("entryType", "single"), idList(a.all(), "entries", false));
                    }),
      modeOperation(
          "filterStandings", "standingsRows?: list", "StandingsEntry[]",
          [](TournamentMode& m, const Args& a) -> Json { return m.filterStandings(a.value("standingsRows")); }),
      modeOperation("initializeFromSeed", "seed?: list, options?: record", "DrawRounds",
                    [](TournamentMode& m, const Args& a) -> Json {
                      // `seed` is a list of matches here, read as one round. It has nothing to do
                      // with the integer `seed` of drawMode.create, which sets up the random
                      // source.
                      return modes::toJson(
                          m.initializeFromSeed(modes::roundFromJson(a.value("seed")), optionsArg(a.all())));
                    }),
  };
  return table;
}

}  // namespace

// The way into this file from outside, since the table above has internal linkage. It just
// registers the specs in table order; no mode is created until a command runs.
void addModeCommands(Registry& registry) {
  for (const auto& spec : modeCommands()) registry.add(spec);
}

}  // namespace zel::bridge
