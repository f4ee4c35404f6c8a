/*
 * Checks how DisciplineManager and StageManager end, resume, seed, unprepare and delete the stages
 * of a discipline. Each test builds a discipline through the fixture, calls the managers and then
 * reads the states of discipline, stage and group back from the store. The managers are bound to
 * ids only, so one built before a direct write through p.writer still works on the changed
 * records.
 */
#include "manager/discipline_manager.hpp"

#include <gtest/gtest.h>

#include "core/record.hpp"
#include "group_manager_fixture.hpp"
#include "util/core_error.hpp"

namespace zel::test {
namespace {

class DisciplineFlowTest : public FlowTest {
 protected:
  void SetUp() override { makeTournament(); }
};

TEST_F(DisciplineFlowTest, StagesEndAndResumeByState) {
  // The state set at first, the one expected after endStage, and the one expected after
  // resumeStage on the same stage.
  struct Case {
    const char* before;
    const char* ended;
    const char* resumed;
  };
  // Resuming depends on the ended state, not on the one before it: finished leads to running and
  // cancelled to planned. A stage in "group-creation" therefore comes back as planned.
  const Case cases[] = {
      {"running", "finished", "running"},         {"planned", "cancelled", "planned"},
      {"group-creation", "cancelled", "planned"}, {"finished", "finished", "running"},
      {"cancelled", "cancelled", "planned"},
  };
  for (const auto& c : cases) {
    std::string s = makeStage("swiss", 0, flowOptions(), c.before);
    // Written directly, so that each state can be tested without the steps that normally lead to
    // it.
    p.writer.updateStage(s, Json{{"state", c.before}});
    StageManager(services, s).endStage();
    EXPECT_EQ(str(p.reader.stageById(s), "state"), c.ended) << c.before;
    StageManager(services, s).resumeStage();
    EXPECT_EQ(str(p.reader.stageById(s), "state"), c.resumed) << c.before;
  }
}

TEST_F(DisciplineFlowTest, EndingAndResumingADiscipline) {
  std::string d;
  std::string s = makeStage("swiss", 4, flowOptions(), "p", &d);
  StageManager(services, s).start();
  std::string g = onlyGroup(s);
  DisciplineManager dm(services, t, d);
  dm.endTournament();
  EXPECT_TRUE(flag(p.reader.disciplineById(d), "finished"));
  EXPECT_EQ(str(p.reader.stageById(s), "state"), "finished");
  EXPECT_EQ(str(p.reader.groupById(g), "state"), "finished");
  // A finished discipline is not resumed by the tournament.
  dm.resumeTournament();
  EXPECT_EQ(str(p.reader.stageById(s), "state"), "finished");
  // The flag is what held the stage back. Once it is cleared, resuming the latest stage brings the
  // group back to running as well.
  p.writer.updateDiscipline(d, Json{{"finished", false}});
  dm.resumeLatestStage(true);
  EXPECT_EQ(str(p.reader.stageById(s), "state"), "running");
  EXPECT_EQ(str(p.reader.groupById(g), "state"), "running");
  // endRunningStage leaves the given stage alone.
  dm.endRunningStage(s);
  EXPECT_EQ(str(p.reader.stageById(s), "state"), "running");
}

TEST_F(DisciplineFlowTest, SeededStagesAndTheirPreview) {
  std::string d;
  makeStage("swiss", 4, flowOptions(), "p", &d);
  DisciplineManager dm(services, t, d);
  // The seed lists the first-round pairs. Four entries make two semi-finals.
  Json seed = Json{{"name", "Tree"},
                   {"tournamentMode", "elimination"},
                   {"options", flowOptions()},
                   {"seed", Json::array({Json::array({"p1", "p4"}), Json::array({"p2", "p3"})})}};
  Json preview = dm.createSeededRounds(seed);
  // Semi-finals and final make two rounds; the third-place match that flowOptions turns on
  // accounts for the third.
  ASSERT_EQ(preview.size(), 3u);
  EXPECT_EQ(preview[0][0], Json::array({"p1", "p4"}));
  EXPECT_EQ(p.store().stages.size(), 1u);  // nothing written
  // A copy, because the unchanged elimination seed is needed again below to create the stage.
  Json other = seed;
  other["tournamentMode"] = "swiss";
  EXPECT_ENGINE_ERROR(dm.createSeededRounds(other), "Unsupported tournament mode");

  Json stage = dm.createStageFromSeeds("Finals", Json::object(), Json::array({seed}));
  EXPECT_EQ(str(stage, "state"), "planned");
  EXPECT_EQ(str(stage, "tournamentMode"), "elimination");
  std::string g = onlyGroup(str(stage, "_id"));
  // The entries follow the seed pairs read one after the other: [p1, p4], [p2, p3] gives p1, p4,
  // p2, p3.
  EXPECT_EQ(p.reader.entryIdsByGroup(g), Json::array({"p1", "p4", "p2", "p3"}));
  EXPECT_EQ(p.reader.roundsByGroup(g).size(), 3u);
  // The bracket's late check-in is refused.
  p.writer.updateGroup(g, Json{{"state", "running"}});
  // Written out instead of using EXPECT_ENGINE_ERROR, since the error's type and name matter here
  // and the macro compares only the text.
  try {
    dm.addEntries(Json::array({flowPlayer("p9")}), str(stage, "_id"), g);
    ADD_FAILURE() << "expected LateCheckInNotPossibleError";
  } catch (const LateCheckInNotPossibleError& e) {
    EXPECT_EQ(e.name(), "LateCheckInNotPossibleError");
  }
  // The refused player must not have been added before the error was thrown.
  EXPECT_EQ(p.reader.entryIdsByGroup(g).size(), 4u);
}

// Unpreparing takes the first stage back to planned without groups and removes the stage that came
// after it.
TEST_F(DisciplineFlowTest, UnprepareAllStagesAndDeleteADiscipline) {
  std::string d;
  std::string s = makeStage("swiss", 4, flowOptions(), "p", &d);
  StageManager(services, s).start();
  Json later = p.writer.addStage(t, {d}, Json{{"name", "F"}, {"tournamentMode", "swiss"}, {"options", flowOptions()}});
  DisciplineManager(services, t, d).unprepareAllStages();
  EXPECT_EQ(str(p.reader.stageById(s), "state"), "planned");
  EXPECT_TRUE(p.reader.stageOrNullById(str(later, "_id")).is_null());
  EXPECT_TRUE(p.reader.groupsByStage(s).empty());

  // A stage shared with a second discipline survives the deletion of the first.
  Json d2 = p.writer.addDiscipline(t, Json{{"name", "Doubles"}, {"shortName", "D"}, {"entryType", "single"}});
  Json shared = p.writer.addStage(t, {d, str(d2, "_id")}, Json{{"name", "Shared"}, {"tournamentMode", "swiss"}});
  DisciplineManager(services, t, d).deleteDiscipline();
  EXPECT_TRUE(p.reader.disciplineOrNullById(d).is_null());
  EXPECT_TRUE(p.reader.stageOrNullById(s).is_null());
  // Only the deleted discipline's id is dropped from the shared stage. The stage s belonged to
  // that discipline alone and is gone.
  EXPECT_EQ(p.reader.stageById(str(shared, "_id"))["disciplineIds"], Json::array({d2["_id"]}));
}

}  // namespace
}  // namespace zel::test
