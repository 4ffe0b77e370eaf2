/*
 * Exercises the two ways an Event reaches code: listeners added as functions, and bindings that
 * hold a target, a method name and an argument, as content files write them. Invoke runs them, and
 * the tests read what happened from a list or a counter. Target records its calls as text, so
 * method and argument are checked together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace {

using namespace engine;

// Its methods differ in the kind of argument they take. A binding can reach them only under the
// names given in Describe.
struct Target : Component {
    std::vector<std::string> got;
    static void Describe(Schema<Target>& s) {
        s.Method("Plain", &Target::Plain);
        s.Method("WithInt", &Target::WithInt);
        s.Method("WithFloat", &Target::WithFloat);
        s.Method("WithBool", &Target::WithBool);
        s.Method("WithString", &Target::WithString);
    }
    void Plain() { got.push_back("plain"); }
    void WithInt(int i) { got.push_back("int " + std::to_string(i)); }
    // Ten times the value as an int keeps one decimal and avoids the long tail of to_string: 3
    // becomes "float 30".
    void WithFloat(float f) { got.push_back("float " + std::to_string(static_cast<int>(f * 10))); }
    void WithBool(bool b) { got.push_back(b ? "bool true" : "bool false"); }
    void WithString(const std::string& s) { got.push_back("string " + s); }
};

TEST(EventTest, ListenersRunInOrderAndSkipGoneOwners) {
    World world;
    SceneObject& owner = world.CreateObject("Owner");
    std::vector<int> order;
    Event e;
    e.AddListener([&] { order.push_back(1); });
    e.AddListener([&] { order.push_back(2); }, &owner);
    const ListenerId third = e.AddListener([&] { order.push_back(3); });
    e.Invoke();
    e.RemoveListener(third);
    // No Frame runs in between, so the owner is merely marked, and that already silences its
    // listener.
    world.Destroy(&owner);
    e.Invoke();
    // The first Invoke gives 1, 2, 3. In the second, 3 has been removed and 2 has lost its owner,
    // which leaves 1.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 1}));
}

TEST(EventTest, ListenerAddedOrRemovedDuringInvokeIsSafe) {
    Event e;
    int runs = 0;
    ListenerId self = 0;
    // The lambda captures self by reference, so when it runs it sees the id assigned here after
    // AddListener returned.
    self = e.AddListener([&] {
        ++runs;
        e.RemoveListener(self);
        e.AddListener([&] { runs += 10; });
    });
    e.Invoke();
    EXPECT_EQ(runs, 1) << "a listener added while invoking waits for the next invoke";
    e.Invoke();
    // The first listener removed itself, so the second Invoke runs just the added one: 1 + 10.
    EXPECT_EQ(runs, 11);
}

TEST(EventTest, BindingsCallOperationsByNameWithTheirArguments) {
    World world;
    SceneObject& o = world.CreateObject("Target");
    Target& t = o.Add<Target>();
    Event e;
    // A target may be an object, whose components are searched for the method, or a component
    // itself. "Target.WithInt" also says which component is meant.
    e.bindings.push_back({Ref<Object>(&o), "Plain", {}});
    e.bindings.push_back({Ref<Object>(&o), "Target.WithInt", MethodArg::Int(2)});
    e.bindings.push_back({Ref<Object>(&t), "WithFloat", MethodArg::Int(3)}); // an int fits a float
    e.bindings.push_back({Ref<Object>(&o), "WithString", MethodArg::String("hi")});
    e.Invoke();
    EXPECT_EQ(t.got, (std::vector<std::string>{"plain", "int 2", "float 30", "string hi"}));

    BoolEvent flag;
    flag.bindings.push_back({Ref<Object>(&o), "WithBool", {}}); // takes the event's own flag
    flag.Invoke(true);
    EXPECT_EQ(t.got.back(), "bool true");

    Event setActive;
    // SetActive belongs to the object and not to a component, and a binding reaches it by name all
    // the same.
    setActive.bindings.push_back({Ref<Object>(&o), "SetActive", MethodArg::Bool(false)});
    setActive.Invoke();
    EXPECT_FALSE(o.activeSelf());
}

TEST(EventTest, BindingToAMissingOperationOrGoneTargetDoesNothing) {
    World world;
    SetQuietLog(true);
    SceneObject& o = world.CreateObject("Target");
    Target& t = o.Add<Target>();
    Event e;
    e.bindings.push_back({Ref<Object>(&o), "Nope", {}});
    e.bindings.push_back({Ref<Object>(&o), "WithInt", MethodArg::String("x")}); // wrong kind
    e.Invoke();
    EXPECT_TRUE(t.got.empty());
    world.Destroy(&o);
    e.Invoke();
    SetQuietLog(false);
}

TEST(EventTest, ABindingToAnObjectThatHandedOverReachesTheOneThatLives) {
    World world;
    SetQuietLog(true);
    SceneObject& copy = world.CreateObject("Copy");
    Target& dropped = copy.Add<Target>();
    SceneObject& kept = world.CreateObject("Kept");
    Target& live = kept.Add<Target>();
    Event e;
    e.bindings.push_back({Ref<Object>(&copy), "Plain", {}});
    e.Invoke();
    EXPECT_EQ(dropped.got.size(), 1u) << "it answers for itself while it can";
    copy.HandOverTo(kept);
    // The component goes but its object stays, so the binding's target is still there and merely
    // has nothing left to answer "Plain".
    world.Destroy(&dropped);
    e.Invoke();
    EXPECT_EQ(live.got, (std::vector<std::string>{"plain"}));
    // Objects that hand over to each other end the search instead of holding it.
    world.Destroy(&live);
    // Now copy and kept point at each other and neither has a Target. There is nothing to compare:
    // the test passes if Invoke returns.
    kept.HandOverTo(copy);
    e.Invoke();
    SetQuietLog(false);
}

} // namespace
