#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace {

using namespace engine;

std::vector<std::string> gCalls;

class Probe : public Component {
public:
    std::string label = "p";
    int count = 3;
    Ref<SceneObject> other;
    static void Describe(Schema<Probe>& s) {
        s.Field("label", &Probe::label);
        s.Field("count", &Probe::count).Min(0);
        s.Field("other", &Probe::other);
        s.Method("Ping", &Probe::Ping);
    }
    void Ping() { gCalls.push_back(label + ".Ping"); }
    void OnCreate() override { gCalls.push_back(label + ".OnCreate"); }
    void OnActivate() override { gCalls.push_back(label + ".OnActivate"); }
    void OnStart() override { gCalls.push_back(label + ".OnStart"); }
    void Update() override { gCalls.push_back(label + ".Update"); }
    void OnDeactivate() override { gCalls.push_back(label + ".OnDeactivate"); }
    void OnDestroy() override { gCalls.push_back(label + ".OnDestroy"); }
};

TEST(LifecycleTest, AddedComponentCreatesAtOnceAndStartsNextFrame) {
    gCalls.clear();
    World world;
    SceneObject& o = world.CreateObject("A");
    Probe& p = o.Add<Probe>();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p.OnCreate", "p.OnActivate"}));
    world.Frame(1.0f / 60);
    EXPECT_EQ(gCalls.back(), "p.Update");
    EXPECT_EQ(gCalls[2], "p.OnStart");
    Ref<Probe> ref(&p);
    world.Destroy(&o);
    EXPECT_FALSE(ref.IsLive());
    EXPECT_TRUE(ref);
    world.Frame(1.0f / 60);
    EXPECT_FALSE(ref);
    EXPECT_EQ(gCalls.back(), "p.OnDestroy");
}

} // namespace
