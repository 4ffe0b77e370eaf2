// How an item of the line reacts to each kind of course object, on the shipped item and the
// shipped stations.
#include "game/runner/RunnerFixture.h"

#include "engine/physics/RigidBody.h"
#include "game/runner/Fall.h"

namespace {

using namespace runner_testing;

class StackContactsTest : public RunnerFixture {};

// ---- entering a course object, tag by tag --------------------------------------------------

class ContactTableTest;

struct ContactCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits.
    const char* name;
    const char* prefab; ///< the station, or null for a bare object tagged `tag`
    const char* tagged; ///< path of the tagged object inside the prefab ("" for its root)
    const char* tag;
    // Matters for the contacts that take an item: they remove the last one, not the one that
    // touches, and a line of one is spared.
    int items; ///< length of the line; item 0 touches
    /// Right after the touch, and 0.6 s later.
    void (*now)(ContactTableTest&, SceneObject& touched);
    void (*later)(ContactTableTest&, SceneObject& touched);
};

// The table's functions are not members of the test, so they reach the line, the thrown copies and
// the haptics through the public helpers here.
class ContactTableTest : public StackContactsTest,
                         public ::testing::WithParamInterface<ContactCase> {
public:
    // What the table's checks read.
    int Count() const { return n(); }
    SceneObject& At(int i) const { return Item(i); }
    int Pieces(int i) const { return LoosePieces(Item(i)); }
    int Thrown() const { return static_cast<int>(ThrownCopies().size()); }
    int Taps(const char* kind) const { return Haptics(kind); }
    // Measured relative to the item, so 0 is the body's resting height wherever the item itself
    // stands.
    static float BodyY(SceneObject& item) { return Body(item).transform().localPosition().y; }
    static float Gloss(SceneObject& item) { return GemMaterial(item).GetFloat("_Glossiness"); }
    static engine::ParticleSystem& ChildParticles(SceneObject& o, int child) {
        return *o.child(child).Get<engine::ParticleSystem>();
    }
};

TEST_P(ContactTableTest, ReactsAsItsTagSays) {
    const ContactCase& c = GetParam();
    // The line exists before the station is set up and touched. Checks in `now` see what the
    // contact does at once, and checks in `later` see where the movements end.
    MakeLine(c.items);
    SceneObject* touched = nullptr;
    if (c.prefab) {
        SceneObject& station = Instantiate(c.prefab);
        station.transform().SetPosition({0, kSurface, kCourseZ + 3});
        // An empty path means the station's root carries the tag; otherwise the tagged part is
        // looked up inside the station.
        touched = *c.tagged ? station.Find(c.tagged) : &station;
    } else {
        touched = &Tagged(c.tag);
    }
    ASSERT_NE(touched, nullptr);
    // Without this check, a case could pass or fail through the reaction to some other tag than
    // the one it names.
    ASSERT_EQ(touched->tag, c.tag) << "the shipped station carries the tag";
    Touch(0, *touched);
    if (c.now) {
        c.now(*this, *touched);
    }
    // Long enough for the sinking, swinging, rising and dropping in the table to reach their end
    // positions.
    Seconds(0.6f);
    if (c.later) {
        c.later(*this, *touched);
    }
}

// A polish takes three of these, so the polishing cases expect 5 - 3 = 2 pieces to be left.
constexpr int kGemPieces = 5; // loose crust pieces on the shipped gem

INSTANTIATE_TEST_SUITE_P(
    Table, ContactTableTest,
    ::testing::Values(
        ContactCase{"WaterBeginSinksTheBody", nullptr, "", "WaterBegin", 1, nullptr,
                    [](ContactTableTest& c, SceneObject&) {
                        // The body is down 0.9 after the wait. Entering the water gives no haptic
                        // tap, unlike leaving it below.
                        EXPECT_NEAR(c.BodyY(c.At(0)), -0.9f, 1e-4f);
                        EXPECT_EQ(c.Taps("light"), 0);
                    }},
        ContactCase{
            "WaterOutRaisesTheBodyAndTheGloss", nullptr, "", "WaterOut", 1,
            [](ContactTableTest& c, SceneObject&) {
                // The gem starts at 0.05 and gains 0.37, which gives 0.42. The follower's own
                // value has to agree with the material.
                EXPECT_NEAR(c.Gloss(c.At(0)), 0.05f + 0.37f, 1e-5f);
                EXPECT_NEAR(c.At(0).Get<FollowFrontStack>()->value, 0.42f, 1e-5f);
                EXPECT_EQ(c.Taps("light"), 1);
            },
            [](ContactTableTest& c, SceneObject&) { EXPECT_NEAR(c.BodyY(c.At(0)), 0.0f, 1e-4f); }},
        ContactCase{"CrackerKnocksThreePiecesOffAndDusts", "prefabs/runner/cracker", "", "Cracker",
                    1,
                    [](ContactTableTest& c, SceneObject& touched) {
                        EXPECT_EQ(c.Pieces(0), kGemPieces - 3);
                        EXPECT_TRUE(c.ChildParticles(touched, 0).isPlaying());
                        // Looping is checked as well as playing, because leaving the cracker is
                        // recognised by this flag being off again.
                        EXPECT_TRUE(c.ChildParticles(touched, 0).looping);
                        EXPECT_EQ(c.Taps("light"), 1);
                    },
                    nullptr},
        ContactCase{"RightBrushSwingsOpenAndPolishes", "prefabs/runner/brush-right", "", "Right", 1,
                    [](ContactTableTest& c, SceneObject&) {
                        EXPECT_EQ(c.Pieces(0), kGemPieces - 3);
                        EXPECT_EQ(c.Taps("light"), 1);
                    },
                    [](ContactTableTest&, SceneObject& touched) {
                        // 270 degrees is the same heading as -90, a quarter turn opposite to the
                        // left brush's 90.
                        EXPECT_NEAR(touched.transform().localEulerAngles().y, 270.0f, 0.05f);
                    }},
        ContactCase{"LeftBrushSwingsTheOtherWay", "prefabs/runner/brush-left", "", "Left", 1,
                    nullptr,
                    [](ContactTableTest&, SceneObject& touched) {
                        EXPECT_NEAR(touched.transform().localEulerAngles().y, 90.0f, 0.05f);
                    }},
        ContactCase{"TopBrushRisesFoamsAndPolishes", "prefabs/runner/top-brush", "Polisher",
                    "PolisherUp", 1,
                    [](ContactTableTest& c, SceneObject& touched) {
                        EXPECT_EQ(c.Pieces(0), kGemPieces - 3);
                        // The foam is child 1 of the moving brush itself, whereas the cracker has
                        // its dust at child 0.
                        EXPECT_TRUE(c.ChildParticles(touched, 1).isPlaying());
                        EXPECT_TRUE(c.ChildParticles(touched, 1).looping);
                        EXPECT_EQ(c.Taps("light"), 1);
                    },
                    [](ContactTableTest&, SceneObject& touched) {
                        // Up from the resting height of 1.26755 that the leaving test expects it
                        // to return to.
                        EXPECT_NEAR(touched.transform().localPosition().y, 2.0f, 1e-4f);
                    }},
        ContactCase{"CurtainDropsAndNothingElse", "prefabs/runner/curtain", "Press", "PolisherDown",
                    1,
                    [](ContactTableTest& c, SceneObject&) {
                        // All five pieces are still on and no tap is felt: this contact moves the
                        // curtain and leaves the item alone.
                        EXPECT_EQ(c.Pieces(0), kGemPieces);
                        EXPECT_EQ(c.Taps("light"), 0);
                    },
                    [](ContactTableTest&, SceneObject& touched) {
                        EXPECT_NEAR(touched.transform().localPosition().y, 0.2f, 1e-4f);
                    }},
        ContactCase{"RingPolishes", "prefabs/runner/ring", "", "Polish1", 1,
                    [](ContactTableTest& c, SceneObject&) {
                        EXPECT_EQ(c.Pieces(0), kGemPieces - 3);
                        EXPECT_EQ(c.Taps("light"), 1);
                    },
                    nullptr},
        ContactCase{"PickupJoinsAsTheNewLastItem", "prefabs/runner/pickup-coral", "", "Stack", 1,
                    [](ContactTableTest& c, SceneObject& touched) {
                        // The pickup is switched off and not moved into the line; the new last
                        // item is a separate object.
                        EXPECT_FALSE(touched.activeSelf());
                        ASSERT_EQ(c.Count(), 2);
                        EXPECT_EQ(c.Taps("medium"), 1);
                        // A fresh model from InstanObj, already the body's child 1.
                        EXPECT_EQ(c.Pieces(1), kGemPieces);
                    },
                    [](ContactTableTest& c, SceneObject&) {
                        // Checked after the wait as well, so a second model added late by the new
                        // item would show up as a third child.
                        EXPECT_EQ(c.At(1).child(0).childCount(), 2) << "anchor and one model";
                    }},
        ContactCase{"FinishGateEatsTheLastItem", "prefabs/runner/finish-gate", "Bar",
                    "FinishObstacle", 3,
                    [](ContactTableTest& c, SceneObject& touched) {
                        // Item 0 touches, yet the line loses its last item: three become two, with
                        // one thrown copy in its place.
                        EXPECT_EQ(c.Count(), 2);
                        EXPECT_EQ(c.Thrown(), 1);
                        // The effect belongs to the gate and not to the bar, so it is reached
                        // through the bar's parent.
                        EXPECT_TRUE(c.ChildParticles(*touched.parent(), 1).isPlaying());
                        EXPECT_EQ(c.Taps("light"), 1);
                        EXPECT_FALSE(PlayerControl::Stop);
                    },
                    nullptr},
        ContactCase{"FinishGateStopsTheRunOfOneItem", "prefabs/runner/finish-gate", "Bar",
                    "FinishObstacle", 1,
                    [](ContactTableTest& c, SceneObject&) {
                        // With one item left the same contact stops the run and throws nothing.
                        EXPECT_TRUE(PlayerControl::Stop);
                        EXPECT_EQ(c.Count(), 1) << "the last item is never eaten";
                        EXPECT_EQ(c.Thrown(), 0);
                    },
                    nullptr},
        ContactCase{"ObstacleKnocksTheLastItemOff", "prefabs/runner/spinner", "Obstacle",
                    "Obstacle", 2,
                    [](ContactTableTest& c, SceneObject& touched) {
                        // As at the gate, the touching item stays and the last one is thrown: two
                        // become one.
                        EXPECT_EQ(c.Count(), 1);
                        EXPECT_EQ(c.Thrown(), 1);
                        EXPECT_TRUE(c.ChildParticles(*touched.parent(), 1).isPlaying());
                        EXPECT_EQ(c.Taps("light"), 1);
                    },
                    nullptr},
        ContactCase{
            "ObstacleSparesASingleItem", "prefabs/runner/spinner", "Obstacle", "Obstacle", 1,
            [](ContactTableTest& c, SceneObject& touched) {
                EXPECT_EQ(c.Count(), 1);
                EXPECT_EQ(c.Thrown(), 0);
                // A spared item leaves no trace of the hit: no throw, no burst and no tap.
                EXPECT_FALSE(c.ChildParticles(*touched.parent(), 1).isPlaying());
                EXPECT_EQ(c.Taps("light"), 0);
            },
            nullptr}),
    [](const ::testing::TestParamInfo<ContactCase>& info) { return std::string(info.param.name); });

// ---- leaving a course object ------------------------------------------------------------------

struct LeaveCase {
    const char* name;
    const char* prefab;
    // Path of the tagged part inside the station, or empty when the root itself is tagged.
    const char* tagged;
    /// After the item has entered and left, and 0.6 s have passed.
    void (*check)(SceneObject& touched);
};

class LeaveTableTest : public StackContactsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTableTest, PutsTheStationBack) {
    const LeaveCase& c = GetParam();
    MakeLine(1);
    SceneObject& station = Instantiate(c.prefab);
    SceneObject& touched = *c.tagged ? *station.Find(c.tagged) : station;
    Touch(0, touched);
    // A few frames in contact let the reaction to entering take hold, so that leaving has
    // something to undo.
    Frames(3);
    Leave(0, touched);
    Seconds(0.6f);
    c.check(touched);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LeaveTableTest,
    ::testing::Values(
        LeaveCase{"TopBrushDropsBackAndStopsFoaming", "prefabs/runner/top-brush", "Polisher",
                  [](SceneObject& touched) {
                      EXPECT_NEAR(touched.transform().localPosition().y, 1.26755f, 1e-4f);
                      // The flag is checked and not isPlaying, since particles already in the air
                      // may outlast the order to stop.
                      EXPECT_FALSE(touched.child(1).Get<engine::ParticleSystem>()->looping);
                  }},
        LeaveCase{"CurtainRisesBack", "prefabs/runner/curtain", "Press",
                  [](SceneObject& touched) {
                      EXPECT_NEAR(touched.transform().localPosition().y, 0.7125002f, 1e-4f);
                  }},
        LeaveCase{"RightBrushSwingsShut", "prefabs/runner/brush-right", "",
                  [](SceneObject& touched) {
                      // Compared as an angle between rotations, because a y angle just below zero
                      // can read as nearly 360 and miss a plain comparison with 0.
                      EXPECT_LT(engine::AngleBetween(touched.transform().localRotation(),
                                                     engine::IdentityRotation()),
                                0.05f);
                  }},
        LeaveCase{"LeftBrushSwingsShut", "prefabs/runner/brush-left", "",
                  [](SceneObject& touched) {
                      EXPECT_LT(engine::AngleBetween(touched.transform().localRotation(),
                                                     engine::IdentityRotation()),
                                0.05f);
                  }},
        LeaveCase{"CrackerStopsDusting", "prefabs/runner/cracker", "",
                  [](SceneObject& touched) {
                      EXPECT_FALSE(touched.child(0).Get<engine::ParticleSystem>()->looping);
                  }}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// ---- the line changing --------------------------------------------------------------------------

TEST_F(StackContactsTest, TwoItemsTouchingOnePickupInOneStepCollectItOnce) {
    MakeLine(2);
    SceneObject& pickup = Instantiate("prefabs/runner/pickup-coral");
    Touch(0, pickup);
    // The first contact has already used up the pickup, so the second adds neither an item nor a
    // tap: 2 + 1 = 3.
    Touch(1, pickup);
    EXPECT_EQ(n(), 3);
    EXPECT_EQ(Haptics("medium"), 1);
}

TEST_F(StackContactsTest, TwoObstacleContactsInOneStepThrowTwoDifferentItems) {
    MakeLine(4);
    SceneObject& wall = Instantiate("prefabs/runner/spinner");
    SceneObject& obstacle = *wall.Find("Obstacle");
    // Both items are remembered before the contacts, because afterwards their places in the line
    // no longer lead to them.
    SceneObject* last = &Item(3);
    SceneObject* nextToLast = &Item(2);
    // The last item has to touch first. Touching with item 2 first would throw item 3, and there
    // would be no item 3 left for the second contact.
    Touch(3, obstacle);
    Touch(2, obstacle);
    EXPECT_EQ(n(), 2);
    EXPECT_FALSE(last->IsLive());
    EXPECT_FALSE(nextToLast->IsLive());
    const std::vector<SceneObject*> thrown = ThrownCopies();
    ASSERT_EQ(thrown.size(), 2u);
    // The items stand at different z, so two copies at the same z would mean that one item was
    // thrown twice.
    EXPECT_NE(thrown[0]->transform().position().z, thrown[1]->transform().position().z)
        << "one copy of each item, never two of the same";
}

TEST_F(StackContactsTest, AnItemTaggedStackNeverLosesTheLastItem) {
    MakeLine(3);
    // Only the touching item is retagged. That is enough for both the obstacle and the gate to
    // leave all three items in place.
    Item(0).tag = "Stack";
    SceneObject& spinner = Instantiate("prefabs/runner/spinner");
    SceneObject& gate = Instantiate("prefabs/runner/finish-gate");
    Touch(0, *spinner.Find("Obstacle"));
    Touch(0, *gate.Find("Bar"));
    EXPECT_EQ(n(), 3);
    EXPECT_TRUE(ThrownCopies().empty());
}

TEST_F(StackContactsTest, AThreeItemLineNeedsThreeFinishContactsToStop) {
    MakeLine(3);
    SceneObject& gate = Instantiate("prefabs/runner/finish-gate");
    SceneObject& bar = *gate.Find("Bar");
    // Each contact with the same bar counts: the line goes from 3 to 2 to 1, and the third contact
    // finds a single item and stops the run.
    Touch(0, bar);
    Touch(0, bar);
    EXPECT_FALSE(PlayerControl::Stop);
    EXPECT_EQ(n(), 1);
    Touch(0, bar);
    EXPECT_TRUE(PlayerControl::Stop);
    EXPECT_EQ(n(), 1);
}

TEST_F(StackContactsTest, AThrownCopyIsFreeAndReactsToNothing) {
    MakeLine(2);
    SceneObject& spinner = Instantiate("prefabs/runner/spinner");
    Touch(0, *spinner.Find("Obstacle"));
    ASSERT_EQ(ThrownCopies().size(), 1u);
    SceneObject& copy = *ThrownCopies()[0];
    EXPECT_EQ(copy.parent(), nullptr);
    // The copy's follower is off and its Fall is on, so it moves by the throw and no longer with
    // the line.
    EXPECT_FALSE(copy.Get<FollowFrontStack>()->enabled());
    EXPECT_TRUE(copy.Get<Fall>()->enabled());

    SceneObject& pickup = Instantiate("prefabs/runner/pickup-coral");
    // The handler is called directly, so the contact reaches it although the component is
    // disabled, and it has to refuse by itself. The line keeps the one item left after the throw.
    copy.Get<FollowFrontStack>()->OnTriggerBegin(ColliderOf(pickup));
    EXPECT_TRUE(pickup.activeSelf());
    EXPECT_EQ(n(), 1);
}

TEST_F(StackContactsTest, CollectingAThrownItemBringsBackItsOwnModel) {
    MakeLine(2);
    // Polish the last item, then knock it off.
    KeepPieces(1, 1);
    // A fresh model has five pieces and a gloss of 0.05. One piece and 0.6 make this model
    // recognisable when it comes back.
    GemMaterial(Item(1)).SetFloat("_Glossiness", 0.6f);
    SceneObject& spinner = Instantiate("prefabs/runner/spinner");
    Touch(1, *spinner.Find("Obstacle"));
    SceneObject& copy = *ThrownCopies()[0];
    Seconds(1.1f); // the throw lands
    // The copy carries the pickup tag once it has landed, and the contact below needs that tag to
    // collect it.
    ASSERT_EQ(copy.tag, "Stack");

    copy.transform().SetPosition(Item(0).transform().position());
    Touch(0, copy);
    // Two items, one lost to the spinner, one regained. As with a shipped pickup, the collected
    // object is switched off and a new item joins.
    ASSERT_EQ(n(), 2);
    EXPECT_FALSE(copy.activeSelf());
    SceneObject& joined = Item(1);
    EXPECT_EQ(LoosePieces(joined), 1);
    EXPECT_NEAR(GemMaterial(joined).GetFloat("_Glossiness"), 0.6f, 1e-6f);
}

// ---- polish
// ---------------------------------------------------------------------------------------

struct GlossCase {
    float start;
    // Number of times the item touches the water exit, one after the other.
    int exits;
    float expected;
};

class GlossTest : public StackContactsTest, public ::testing::WithParamInterface<GlossCase> {};

TEST_P(GlossTest, RisesBy037AtEachWaterExitAndStopsAt075) {
    MakeLine(1);
    GemMaterial(Item(0)).SetFloat("_Glossiness", GetParam().start);
    // One exit object serves for all the touches, as each Touch counts as a new entry even without
    // leaving in between.
    SceneObject& out = Tagged("WaterOut");
    for (int i = 0; i < GetParam().exits; ++i) {
        Touch(0, out);
    }
    EXPECT_NEAR(GemMaterial(Item(0)).GetFloat("_Glossiness"), GetParam().expected, 1e-5f);
    EXPECT_NEAR(Follower(0).value, GetParam().expected, 1e-5f);
}

// From 0.05, one exit gives 0.42; a second would give 0.79 and is held at 0.75. From 0.6 the sum
// of 0.97 is held too, and a gem already at 0.75 stays there.
INSTANTIATE_TEST_SUITE_P(Table, GlossTest,
                         ::testing::Values(GlossCase{0.05f, 1, 0.42f}, GlossCase{0.05f, 2, 0.75f},
                                           GlossCase{0.6f, 1, 0.75f}, GlossCase{0.75f, 3, 0.75f}));

struct PiecesCase {
    int pieces;
    // Three fewer than before, but not below zero.
    int left;
};

class KnockOffTest : public StackContactsTest, public ::testing::WithParamInterface<PiecesCase> {};

TEST_P(KnockOffTest, OnePolishKnocksOffAtMostThreePiecesThatLandOnTheCourse) {
    MakeLine(1);
    KeepPieces(0, GetParam().pieces);
    // References are kept from before the polish, since knocked-off pieces are no longer children
    // of the model. Counting starts at 1 because child 0 is not one of the loose pieces.
    std::vector<engine::Ref<SceneObject>> pieces;
    for (int i = 1; i <= GetParam().pieces; ++i) {
        pieces.emplace_back(&Model(Item(0)).child(i));
    }
    // Called directly on the follower, so the polish is tested without a station or a contact.
    Follower(0).ChangeAfterPolish(2);
    EXPECT_EQ(LoosePieces(Item(0)), GetParam().left);
    // Gives the pieces time to finish falling and shrinking before their final height and scale
    // are read.
    Seconds(3.1f);
    const int knocked = GetParam().pieces - GetParam().left;
    // Pieces come off in child order. With four of them, the first three are checked on the course
    // and the fourth stays on the gem.
    for (int i = 0; i < knocked; ++i) {
        SceneObject& piece = *pieces[static_cast<size_t>(i)];
        EXPECT_EQ(piece.parent(), nullptr);
        EXPECT_NEAR(piece.transform().position().y, kSurface, 1e-3f);
        EXPECT_NEAR(piece.transform().localScale().x, 0.2f, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KnockOffTest,
                         ::testing::Values(PiecesCase{4, 1}, PiecesCase{3, 0}, PiecesCase{1, 0},
                                           PiecesCase{0, 0}));

// ---- the jump animation -------------------------------------------------------------------------

struct JumpCase {
    int items;
    bool jumps;
    // Playback speed expected of the animator; 1 goes with the line that stays idle.
    float speed;
};

class RecoveryTest : public StackContactsTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(RecoveryTest, LongLinesJumpFasterTheLongerTheyAre) {
    MakeLine(GetParam().items);
    engine::Animator& animator = *Follower(0).anim;
    Follower(0).Recovery();
    // The animator needs a frame to enter the state that Recovery asked for.
    Frames(1);
    EXPECT_EQ(animator.currentState(), GetParam().jumps ? "Jump" : "Idle");
    EXPECT_FLOAT_EQ(animator.speed, GetParam().speed);
}

// The pairs sit on either side of each step: 4 items stay idle while 5 jump, and 7 still jump at
// speed 2 while 8 jump at 3.
INSTANTIATE_TEST_SUITE_P(Table, RecoveryTest,
                         ::testing::Values(JumpCase{4, false, 1}, JumpCase{5, true, 2},
                                           JumpCase{7, true, 2}, JumpCase{8, true, 3}));

TEST_F(StackContactsTest, AnObstacleMakesLongLinesJumpAtSpeedSeven) {
    // The hit takes one of the six and leaves five. Recovery would play five at speed 2, so a
    // speed of 7 shows that the obstacle sets its own.
    MakeLine(6);
    SceneObject& spinner = Instantiate("prefabs/runner/spinner");
    Touch(0, *spinner.Find("Obstacle"));
    EXPECT_FLOAT_EQ(Follower(0).anim->speed, 7);
}

} // namespace
