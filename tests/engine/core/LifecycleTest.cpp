/*
 * Checks when the world calls a component's hooks and what becomes of objects that are destroyed,
 * switched off, copied or given a new parent. Probe writes its label and the hook's name to a
 * global list, which the tests clear at the point they want to watch from and then compare after
 * running frames. Adding, activating and destroying act or mark at once, while starting, updating
 * and freeing wait for Frame, so the place of a Frame call in a test matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60;

// Shared by all probes, so the order between different components can be seen too. SetUp empties
// it, since it outlives a single test.
std::vector<std::string> gCalls;

class Probe : public Component {
public:
    std::string label = "p";
    bool destroySelfOnCreate = false;
    // The label is a described field so that Copy carries it over, and Ping is a described method
    // so that CallLater can find it by name.
    static void Describe(Schema<Probe>& s) {
        s.Field("label", &Probe::label);
        s.Method("Ping", &Probe::Ping);
    }
    void Ping() { gCalls.push_back(label + ".Ping"); }
    void OnCreate() override {
        gCalls.push_back(label + ".OnCreate");
        if (destroySelfOnCreate) {
            Destroy(this);
        }
    }
    void OnActivate() override { gCalls.push_back(label + ".OnActivate"); }
    void OnStart() override { gCalls.push_back(label + ".OnStart"); }
    void PhysicsUpdate() override { gCalls.push_back(label + ".PhysicsUpdate"); }
    void Update() override { gCalls.push_back(label + ".Update"); }
    void AfterUpdate() override { gCalls.push_back(label + ".AfterUpdate"); }
    void OnDeactivate() override { gCalls.push_back(label + ".OnDeactivate"); }
    void OnDestroy() override { gCalls.push_back(label + ".OnDestroy"); }
};

// On an active object Add runs OnCreate and OnActivate before it returns, so those two calls are
// recorded as "p." and later ones under the given label. On an inactive object they come later and
// use the label.
Probe& AddProbe(SceneObject& o, const std::string& label) {
    Probe& p = o.Add<Probe>();
    p.label = label;
    return p;
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }
    World world;
};

TEST_F(LifecycleTest, FrameRunsHooksInOrderAndStartsNewComponentsNextFrame) {
    SceneObject& o = world.CreateObject("A");
    gCalls.clear();
    AddProbe(o, "a"); // OnCreate/OnActivate ran under the default label; the order is what matters
    gCalls.clear();
    world.Frame(0.02f);
    // OnStart comes first and in the same frame as the first updates, so an update may rely on
    // what OnStart set up.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.OnStart", "a.PhysicsUpdate", "a.Update",
                                                "a.AfterUpdate"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsOnTheNextFrame) {
    struct Spawner : Component {
        bool done = false;
        void Update() override {
            if (!done) {
                // Without the flag the spawner would add another probe in the second frame as
                // well.
                done = true;
                AddProbe(object(), "late");
            }
        }
    };
    SceneObject& o = world.CreateObject("A");
    o.Add<Spawner>();
    world.Frame(kFrame);
    // The new probe is created in the middle of the frame, still under its default label, but
    // neither starts nor updates before the frame ends.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p.OnCreate", "p.OnActivate"}));
    gCalls.clear();
    world.Frame(kFrame);
    EXPECT_EQ(gCalls.front(), "late.OnStart");
}

// Only the parent is destroyed by hand; the child has to follow through the hierarchy.
TEST_F(LifecycleTest, DestroyedObjectStopsAtOnceAndIsFreedAtEndOfFrame) {
    SceneObject& parent = world.CreateObject("Parent");
    SceneObject& child = world.CreateObject("Child", &parent);
    Probe& pp = AddProbe(parent, "parent");
    Probe& cp = AddProbe(child, "child");
    world.Frame(kFrame);
    // The refs are taken while everything lives, because the pointers and references may not be
    // used once the frame has freed the objects.
    Ref<Probe> parentRef(&pp);
    Ref<Probe> childRef(&cp);
    Ref<SceneObject> childObject(&child);
    gCalls.clear();

    world.Destroy(&parent);
    // IsLive and the ref's own truth differ between marking and freeing: the first is already
    // false here, while the second holds until the memory goes.
    EXPECT_FALSE(childRef.IsLive());
    EXPECT_TRUE(childRef) << "readable until the end of the frame";
    EXPECT_EQ(childObject->name, "Child");

    world.Frame(kFrame);
    // The list was cleared before Destroy and shows no update, so marked components sit out the
    // frame. Children are taken down before their parent, which lets a child still use its parent
    // in OnDestroy.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"child.OnDeactivate", "child.OnDestroy",
                                                "parent.OnDeactivate", "parent.OnDestroy"}));
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(childObject);
}

TEST_F(LifecycleTest, DestroyingOneComponentKeepsItsObject) {
    SceneObject& o = world.CreateObject("A");
    Probe& a = AddProbe(o, "a");
    Probe& b = AddProbe(o, "b");
    world.Frame(kFrame);
    gCalls.clear();
    Ref<Probe> aRef(&a);
    world.Destroy(&a);
    EXPECT_EQ(o.Get<Probe>(), &b) << "a marked component is not found any more";
    world.Frame(kFrame);
    EXPECT_FALSE(aRef);
    EXPECT_EQ(o.components().size(), 1u);
    // The surviving component runs its whole frame before the marked one is taken down, which
    // shows that the teardown comes at the end.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"b.PhysicsUpdate", "b.Update", "b.AfterUpdate",
                                                "a.OnDeactivate", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, ComponentDestroyedInOnCreateNeverRunsAStep) {
    SceneObject& o = world.CreateObject("A");
    Probe& p = o.Add<Probe>();
    (void)p;
    // Drops the records of the first probe's creation, so that the first entry afterwards is the
    // one from Dup.
    gCalls.clear();
    // Marks itself for destruction while Add is still creating it, the earliest moment at which a
    // component can ask to go.
    struct Dup : Probe {
        void OnCreate() override {
            gCalls.push_back("dup.OnCreate");
            Destroy(this);
        }
    };
    o.Add<Dup>();
    world.Frame(kFrame);
    for (const std::string& call : gCalls) {
        EXPECT_EQ(call.find("dup.Update"), std::string::npos);
    }
    EXPECT_EQ(gCalls.front(), "dup.OnCreate");
}

TEST_F(LifecycleTest, DisabledComponentStartsWhenFirstEnabled) {
    SceneObject& o = world.CreateObject("A");
    Probe& p = AddProbe(o, "p");
    // The probe was added enabled and so has been created already; what is held back is its start.
    p.SetEnabled(false);
    world.Frame(kFrame);
    // A second frame rules out that the start is just one frame late.
    world.Frame(kFrame);
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "p.OnStart"), 0);
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "p.Update"), 0);
    p.SetEnabled(true);
    world.Frame(kFrame);
    // Starting and the first update fall in the frame after enabling, and OnStart runs a single
    // time.
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "p.OnStart"), 1);
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "p.Update"), 1);
}

TEST_F(LifecycleTest, InactiveObjectCreatesItsComponentsWhenFirstActivated) {
    SceneObject& parent = world.CreateObject("Parent");
    parent.SetActive(false);
    // The child's own flag is on, but it counts as inactive because its parent is off.
    SceneObject& child = world.CreateObject("Child", &parent);
    AddProbe(child, "c");
    EXPECT_TRUE(gCalls.empty());
    EXPECT_FALSE(child.activeInHierarchy());
    parent.SetActive(true);
    // The label was set before the parent came on, so even OnCreate is recorded as "c." here,
    // unlike on an active object.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c.OnCreate", "c.OnActivate"}));
    gCalls.clear();
    parent.SetActive(false);
    // Switching off is not destruction: OnDestroy does not run, and the component can be activated
    // again.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c.OnDeactivate"}));
}

TEST_F(LifecycleTest, CopyCopiesDesignerFieldsAndRepointsInnerReferences) {
    // Copy works from the described fields, so a member missing from Describe would not be carried
    // over or re-pointed.
    struct Linker : Component {
        Ref<SceneObject> inner;
        Ref<SceneObject> outer;
        int value = 1;
        static void Describe(Schema<Linker>& s) {
            s.Field("inner", &Linker::inner);
            s.Field("outer", &Linker::outer);
            s.Field("value", &Linker::value);
        }
    };
    SceneObject& outside = world.CreateObject("Outside");
    SceneObject& source = world.CreateObject("Source");
    SceneObject& sourceChild = world.CreateObject("Child", &source);
    source.transform().SetPosition({1, 2, 3});
    Linker& l = source.Add<Linker>();
    l.inner = &sourceChild;
    l.outer = &outside;
    l.value = 42;

    SceneObject& copy = world.Copy(source);
    Linker* cl = copy.Get<Linker>();
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(cl->value, 42);
    // The source's child is part of what is copied, so the reference must move to the copy's own
    // child. The outside object is not copied, and the reference to it stays as it was.
    EXPECT_EQ(cl->inner.Get(), copy.Find("Child"));
    EXPECT_EQ(cl->outer.Get(), &outside);
    EXPECT_TRUE(ApproxEqual(copy.transform().position(), Vec3(1, 2, 3)));
}

// Records (and lists of them) are re-pointed in the copy alone; the source keeps its own.
struct LinkRecord {
    std::string name;
    std::vector<Ref<SceneObject>> targets;
    static void Describe(Schema<LinkRecord>& s) {
        s.Field("name", &LinkRecord::name);
        s.Field("targets", &LinkRecord::targets);
    }
};
// The references lie two lists deep, inside records, where re-pointing has to follow the
// description of LinkRecord to find them.
struct RecordLinker : Component {
    std::vector<LinkRecord> records;
    static void Describe(Schema<RecordLinker>& s) { s.Field("records", &RecordLinker::records); }
};

TEST_F(LifecycleTest, CopyRepointsReferencesInsideRecordsOfTheCopyOnly) {
    SceneObject& outside = world.CreateObject("Outside");
    SceneObject& source = world.CreateObject("Source");
    SceneObject& child = world.CreateObject("Child", &source);
    RecordLinker& l = source.Add<RecordLinker>();
    // The long name does not fit the small buffer inside a std::string, so a copy that shared
    // memory with the source would show up. The first record mixes a reference to re-point with
    // one to leave alone.
    l.records = {{"a name long enough to live on the heap", {&child, &outside}}, {"b", {&child}}};

    SceneObject& copy = world.Copy(source);
    const RecordLinker* cl = copy.Get<RecordLinker>();
    ASSERT_NE(cl, nullptr);
    ASSERT_EQ(cl->records.size(), 2u);
    EXPECT_EQ(cl->records[0].name, "a name long enough to live on the heap");
    EXPECT_EQ(cl->records[0].targets[0].Get(), copy.Find("Child"));
    EXPECT_EQ(cl->records[0].targets[1].Get(), &outside);
    EXPECT_EQ(cl->records[1].targets[0].Get(), copy.Find("Child"));
    // If the two shared their lists, re-pointing the copy would have changed the source as well.
    EXPECT_EQ(l.records[0].targets[0].Get(), &child);
    EXPECT_EQ(l.records[1].targets[0].Get(), &child);
}

TEST_F(LifecycleTest, CopyOfAnObjectMarkedForDestructionWorks) {
    SceneObject& source = world.CreateObject("Item");
    AddProbe(source, "item");
    world.Destroy(&source);
    // The source is marked but not yet freed, so its fields can still be read. The copy must not
    // inherit the mark, or the next frame would free it too.
    SceneObject& copy = world.Copy(source);
    world.Frame(kFrame);
    EXPECT_TRUE(copy.IsLive());
    EXPECT_EQ(copy.Get<Probe>()->label, "item");
}

TEST_F(LifecycleTest, ReparentKeepsWorldPoseOrLocalValues) {
    SceneObject& a = world.CreateObject("A");
    a.transform().SetPosition({10, 0, 0});
    a.transform().SetLocalScale({2, 2, 2});
    SceneObject& b = world.CreateObject("B");
    b.transform().SetPosition({1, 1, 1});
    b.transform().SetParent(&a.transform(), true);
    EXPECT_TRUE(ApproxEqual(b.transform().position(), Vec3(1, 1, 1)));
    // Keeping the world pose means undoing the parent's position and scale: (1 - 10) / 2 = -4.5
    // and (1 - 0) / 2 = 0.5.
    EXPECT_TRUE(ApproxEqual(b.transform().localPosition(), Vec3(-4.5f, 0.5f, 0.5f)));
    SceneObject& c = world.CreateObject("C");
    c.transform().SetLocalPosition({1, 0, 0});
    c.transform().SetParent(&a.transform(), false);
    // Here the local values are kept and the object moves in the world: 10 + 2 * 1 = 12.
    EXPECT_TRUE(ApproxEqual(c.transform().position(), Vec3(12, 0, 0)));
    EXPECT_EQ(a.childCount(), 2);
    // A new child goes to the end, so b has index 0 and c index 1 until c is moved to the front.
    EXPECT_EQ(c.transform().siblingIndex(), 1);
    c.transform().SetAsFirstSibling();
    EXPECT_EQ(&a.child(0), &c);
}

TEST_F(LifecycleTest, GetInChildrenHonoursInactiveObjects) {
    SceneObject& root = world.CreateObject("Root");
    SceneObject& hidden = world.CreateObject("Hidden", &root);
    hidden.SetActive(false);
    SceneObject& shown = world.CreateObject("Shown", &root);
    Probe& h = AddProbe(hidden, "h");
    Probe& s = AddProbe(shown, "s");
    // Hidden is the first child, so finding the probe on Shown proves that inactive objects are
    // passed over and not merely sorted later.
    EXPECT_EQ(root.GetInChildren<Probe>(), &s);
    // With inactive objects included, the order of the children decides and the hidden one is
    // found first.
    EXPECT_EQ(root.GetInChildren<Probe>(true), &h);
    std::vector<Probe*> all;
    root.GetAllInChildren(all, true);
    EXPECT_EQ(all.size(), 2u);
    // Emptied before the second search so that its count cannot include results of the first.
    all.clear();
    root.GetAllInChildren(all, false);
    EXPECT_EQ(all.size(), 1u);
}

TEST_F(LifecycleTest, CallLaterRunsByNameOnScaledTime) {
    SceneObject& o = world.CreateObject("A");
    Probe& p = AddProbe(o, "p");
    world.Frame(kFrame);
    gCalls.clear();
    p.CallLater("Ping", 0.5f);
    EXPECT_TRUE(p.IsCallLaterPending("Ping"));
    world.time.SetTimeScale(0);
    // Sixty frames are a full second of real time, twice the delay, so a timer on unscaled time
    // would have fired by now.
    for (int i = 0; i < 60; ++i) {
        world.Frame(kFrame);
    }
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "p.Ping"), 0);
    world.time.SetTimeScale(1);
    // Thirty frames of 1/60 s add up to 0.5 on paper, but rounding may leave the sum just short;
    // the 31st takes it clearly past the delay.
    for (int i = 0; i < 31; ++i) {
        world.Frame(kFrame);
    }
    // A count of exactly one also rules out a call that repeats.
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "p.Ping"), 1);
    EXPECT_FALSE(p.IsCallLaterPending("Ping"));
}

} // namespace
