// A headless world with every module registered and the shipped content, but no scene: the
// runner's pieces are put together in code from the shipped prefabs (the stack item, the
// stations), so that a test shows both the behaviour and that the content has the structure
// the code relies on.
#pragma once

#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/ShellFixture.h"
#include "game/runner/FollowFrontStack.h"
#include "game/runner/PlayerControl.h"

namespace runner_testing {

using engine::SceneObject;
using engine::Vec3;

/// Far down the course, as in a real run.
inline constexpr float kCourseZ = 100;
inline constexpr float kSurface = -3.64f;

class RunnerFixture : public game_testing::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        PlayerControl::Stop = false;
    }

    SceneObject& Instantiate(const std::string& path, SceneObject* parent = nullptr) {
        engine::Template* t = engine::LoadTemplate(path);
        EXPECT_NE(t, nullptr) << path;
        SceneObject* o = t ? engine::Instantiate(*t, parent) : nullptr;
        EXPECT_NE(o, nullptr) << path;
        return o ? *o : world->CreateObject("missing " + path);
    }

    /// A leader point and a stack of `n` shipped items lined up ahead of it, `gap` apart.
    void MakeLine(int n, float gap = 1.0f) {
        leader = &world->CreateObject("FirstPos");
        leader->transform().SetPosition({0, kSurface, kCourseZ});
        stack = &world->CreateObject("Stack");
        for (int i = 0; i < n; ++i) {
            SceneObject& item = Instantiate("prefabs/runner/item", stack);
            item.transform().SetPosition({0, kSurface, kCourseZ + gap * static_cast<float>(i + 1)});
            FollowFrontStack& f = *item.Get<FollowFrontStack>();
            f.FirstPos = leader;
            f.z = gap;
        }
        Frames(1); // their first run
    }

    int n() const { return stack->childCount(); }
    SceneObject& Item(int i) const { return stack->child(i); }
    FollowFrontStack& Follower(int i) const { return *Item(i).Get<FollowFrontStack>(); }
    static SceneObject& Body(SceneObject& item) { return item.child(0); }
    static SceneObject& Model(SceneObject& item) { return Body(item).child(1); }
    static int LoosePieces(SceneObject& item) { return Model(item).childCount() - 1; }

    /// Leaves the model of item `i` with `pieces` loose pieces (the shipped gem has five).
    void KeepPieces(int i, int pieces) {
        SceneObject& model = Model(Item(i));
        while (model.childCount() - 1 > pieces) {
            SceneObject& last = model.child(model.childCount() - 1);
            last.transform().SetParent(nullptr);
            engine::Destroy(last);
        }
    }

    /// The gloss material of item i's model.
    static engine::Material& GemMaterial(SceneObject& item) {
        return *Model(item).child(0).Get<engine::Renderer>()->material();
    }

    /// A bare course object tagged `tag`, with a trigger box to be touched by.
    SceneObject& Tagged(const std::string& tag) {
        SceneObject& o = world->CreateObject(tag);
        o.tag = tag;
        o.transform().SetPosition({0, kSurface, kCourseZ + 3});
        o.Add<engine::BoxCollider>().isTrigger = true;
        return o;
    }

    static engine::Collider& ColliderOf(SceneObject& o) { return *o.Get<engine::Collider>(); }
    static engine::ParticleSystem* ParticlesOf(SceneObject& o) {
        return o.Get<engine::ParticleSystem>();
    }

    /// Item i touching `o` (as the physics system would report it).
    void Touch(int i, SceneObject& o) { Follower(i).OnTriggerBegin(ColliderOf(o)); }
    void Leave(int i, SceneObject& o) { Follower(i).OnTriggerEnd(ColliderOf(o)); }

    /// Free objects of the scene that carry a stack behaviour: the thrown copies.
    std::vector<SceneObject*> ThrownCopies() const {
        std::vector<SceneObject*> out;
        for (SceneObject* root : world->RootObjects()) {
            if (root->IsLive() && root->Get<FollowFrontStack>() && root != stack) {
                out.push_back(root);
            }
        }
        return out;
    }

    int Haptics(const std::string& kind) const {
        return CountTraced("\"event\":\"haptic\",\"kind\":\"" + kind + "\"");
    }

    SceneObject* leader = nullptr;
    SceneObject* stack = nullptr;
};

} // namespace runner_testing
