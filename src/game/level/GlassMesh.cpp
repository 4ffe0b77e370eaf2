/*
 * Grows the filling of one sand layer a step at a time. OnStart subscribes it to the controller's
 * `onPressed` event and picks up the sounds; Disappear makes it small, empty and hidden; each
 * press it hears then runs Fill, which raises fill level and scale together. The crushing sound
 * comes from a source that belongs to the first filling and is shared by all, so a filling only
 * mutes and unmutes it.
 */
#include "game/level/GlassMesh.h"

#include "engine/tween/TransformTweens.h"
#include "engine/tween/ValueTweens.h"
#include "game/level/PlayerManager.h"
#include "game/shell/DataManager.h"
#include "platform/device/Haptics.h"

void GlassMesh::Describe(engine::Schema<GlassMesh>& s) {
    s.Field("scaleFactor", &GlassMesh::scaleFactor)
        .Doc("Full size of the filling: the curves' values and the start scale are multiplied by "
             "it");
    s.Field("scaleAmount", &GlassMesh::scaleAmount).Doc("Not read");
    s.Field("maxScale", &GlassMesh::maxScale).Doc("Not read");
    s.Field("xScale", &GlassMesh::xScale)
        .Doc("Scale along x against the growth progress (before scaleFactor)");
    s.Field("yScale", &GlassMesh::yScale).Doc("Scale along y against the growth progress");
    s.Field("zScale", &GlassMesh::zScale).Doc("Scale along z against the growth progress");
    s.Field("crushAmount", &GlassMesh::crushAmount)
        .Doc("Growth steps taken so far (each 0.175 of the progress)");
    s.Field("_hitSound", &GlassMesh::_hitSound)
        .Doc("Press sound; at first run it becomes the audio source on the glass presser");
    s.Field("smr", &GlassMesh::smr)
        .Doc("The filling's mesh; blend shape 0 is the fill level, 0 to 100");
    s.Field("startY", &GlassMesh::startY)
        .Doc("World height of the object when it was created (set by the game)");
    s.Field("paintableTexture", &GlassMesh::paintableTexture)
        .Doc("Paintable texture on the object; not read");
    s.Field("_smashSound", &GlassMesh::_smashSound)
        .Doc("Crushing sound, heard while the filling grows");
    s.Method("Disappear", &GlassMesh::Disappear);
    s.Method("Fill", &GlassMesh::Fill);
}

void GlassMesh::OnCreate() {
    startY = transform().position().y;
    paintableTexture = object().Get<engine::PaintableTexture>();
}

void GlassMesh::OnStart() {
    smr = object().GetInChildren<engine::SkinnedMeshRenderer>();
    PlayerManager* pm = PlayerManager::instance.GetLive();
    // The lines below use `pm` without a further test, so this order of starting is a
    // precondition.
    ENGINE_ASSERT(pm, "a filling belongs to a level, whose PlayerManager starts before it");
    // One crushing sound for every filling: the first filling's.
    if (!pm->glassMeshes.empty()) {
        if (GlassMesh* first = pm->glassMeshes[0].GetLive()) {
            _smashSound = first->object().Get<engine::AudioSource>();
        }
    }
    // A filling keeps listening once it has started, even after the next layer's takes over:
    // it goes on hearing every press (and, full by then, stays full).
    pm->onPressed.AddListener([this] { OnPressed(); }, this);
    if (engine::SceneObject* presser = pm->presserNew.GetLive()) {
        _hitSound = presser->Get<engine::AudioSource>();
    }
}

void GlassMesh::Disappear() {
    engine::Transform& t = transform();
    const engine::Vec3 at = t.position();
    // Only the height is restored; x and z stay where the filling is now.
    t.SetPosition({at.x, startY, at.z});
    // A twentieth of full size: with `scaleFactor` 2 the scale becomes 0.1 on each axis.
    t.SetLocalScale(engine::Vec3(scaleFactor * kHiddenScale));
    if (engine::SkinnedMeshRenderer* mesh = smr.GetLive()) {
        // Emptied as well as hidden, because Fill shows the mesh again and counts up from the
        // weight it finds.
        mesh->SetBlendShapeWeight(0, 0);
        mesh->SetEnabled(false);
    }
    // The filling takes no more paint from the sand until the next layer paints it again.
    if (engine::PaintableTexture* painter = object().GetInChildren<engine::PaintableTexture>()) {
        painter->SetEnabled(false);
    }
}

void GlassMesh::Fill() {
    engine::SkinnedMeshRenderer* mesh = smr.GetLive();
    if (!mesh) {
        return; // a filling without its mesh has nothing to grow
    }
    mesh->SetEnabled(true);
    if (engine::AudioSource* hit = _hitSound.GetLive()) {
        hit->Play();
    }
    if (BriskTemplate::DataManager::VibrationOn()) {
        platform::Haptics::Current().Medium();
    }

    // The crushing sound is heard only while a fill level is on its way up.
    const float from = mesh->GetBlendShapeWeight(0);
    // From empty, eight completed rises of 12.5 reach 100; the clamp holds later presses there.
    const float to = engine::Clamp(from + kFillPerPress, 0.0f, 100.0f);
    engine::TweenFloat(from, to, kFillSeconds,
                       [this](float weight) {
                           if (engine::SkinnedMeshRenderer* m = smr.GetLive()) {
                               m->SetBlendShapeWeight(0, weight);
                           }
                           if (engine::AudioSource* smash = _smashSound.GetLive()) {
                               // Nothing in this class starts the source, so it has to be playing
                               // already for unmuting to be heard.
                               smash->mute = false;
                           }
                       })
        .SetLink(*this)
        .OnComplete([this] {
            if (engine::AudioSource* smash = _smashSound.GetLive()) {
                smash->mute = true;
            }
        });

    engine::Transform& t = transform();
    // Compared approximately, since the scale is the product of a curve value and `scaleFactor`
    // and may miss the exact number by rounding. At full size the step count stays as it is.
    if (engine::ApproxEqual(t.localScale(), engine::Vec3(scaleFactor))) {
        return; // full size
    }
    ++crushAmount;
    // Step 1 gives a progress of 0.175, step 5 gives 0.875 and step 6 gives 1.05. The growth stops
    // only once the three curves yield 1 together, so they must be drawn to reach it.
    const float progress = static_cast<float>(crushAmount) * kGrowthPerStep;
    // One tween per axis, because each axis follows its own curve and may grow at its own pace.
    engine::TweenScaleX(t, xScale.Evaluate(progress) * scaleFactor, kFillSeconds);
    engine::TweenScaleY(t, yScale.Evaluate(progress) * scaleFactor, kFillSeconds);
    engine::TweenScaleZ(t, zScale.Evaluate(progress) * scaleFactor, kFillSeconds);
}

void GlassMesh::OnPressed() {
    Fill();
}
