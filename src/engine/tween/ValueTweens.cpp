/*
 * Builds tweens by filling records of the current TweenSystem, which must exist before any of
 * these calls. The TweenValue overloads widen their target to a Vec4 and pass its component count
 * to one template, which stores the accessors, channel and axes. TweenField wraps a float's
 * address in such an access and takes the same path, while TweenFloat fills its record itself and
 * stores a callback instead of accessors.
 */
#include "engine/tween/ValueTweens.h"

#include <cstdint>

#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenPool.h"

namespace engine {

using namespace tween_detail;

void tween_detail::SetFloatField(Object&, const void* field, float v) {
    // The context is the caller's own non-const field, handed through as a const word.
    *const_cast<float*>(static_cast<const float*>(field)) = v;
}

namespace {

/// The scene object a target belongs to, so that KillTweens(object) finds its components'.
ObjectId SceneObjectOf(const Object& target) {
    // A component is filed under the id of the object that carries it; any other target is filed
    // under its own.
    if (const auto* component = dynamic_cast<const Component*>(&target)) {
        return component->object().Id();
    }
    return target.Id();
}

template <class T>
Tween Make(const ValueAccess<T>& access, Vec4 to, uint8_t components, float seconds) {
    ENGINE_ASSERT(access.target && access.get && access.set,
                  "a value tween needs a target, a getter and a setter");
    TweenSystem::Impl* impl = CurrentImpl();
    ENGINE_ASSERT(impl, "tweens are made while a TweenSystem exists (the host makes one)");
    const uint32_t index = impl->Create(Kind::Value, seconds);
    Record& r = impl->records[index];
    impl->SetTarget(index, access.target);
    Cold& c = impl->ColdOf(index);
    // Drops axis bits the type has no component for: a Vec2 with the default axes 15 keeps 15 & 3
    // = 3, x and y.
    c.axes = access.axes & static_cast<uint8_t>((1u << components) - 1);
    r.mask = c.axes;
    c.components = components;
    c.value.context = access.context;
    // Accessors of every value type share one field type here, so they must be cast back to their
    // exact signature, which the component count helps tell, before being called.
    c.value.set = reinterpret_cast<void (*)()>(access.set);
    c.property = access.property;
    c.get = reinterpret_cast<void (*)()>(access.get);
    c.targetObject = SceneObjectOf(*access.target);
    c.to = to;
    return impl->Handle(index);
}

} // namespace

Tween TweenValue(const ValueAccess<float>& a, float to, float s) {
    return Make(a, Vec4(to, 0, 0, 0), 1, s);
}
Tween TweenValue(const ValueAccess<Vec2>& a, Vec2 to, float s) {
    return Make(a, Vec4(to, 0, 0), 2, s);
}
Tween TweenValue(const ValueAccess<Vec3>& a, Vec3 to, float s) {
    return Make(a, Vec4(to, 0), 3, s);
}
Tween TweenValue(const ValueAccess<Color>& a, Color to, float s) {
    return Make(a, to, 4, s);
}

Tween TweenField(Component& owner, float& field, float to, float seconds) {
    ValueAccess<float> a;
    a.target = &owner;
    a.get = [](Object&, const void* field) { return *static_cast<const float*>(field); };
    a.set = SetFloatField;
    // Only the owner is checked for being live, so the field must last as long as the owner does.
    a.context = &field;
    // The field's address tells it apart from every other value of the same owner.
    a.property = reinterpret_cast<uintptr_t>(&field);
    return TweenValue(a, to, seconds);
}

Tween TweenFloat(float from, float to, float seconds, FloatSetter setter) {
    TweenSystem::Impl* impl = CurrentImpl();
    ENGINE_ASSERT(impl, "tweens are made while a TweenSystem exists (the host makes one)");
    const uint32_t index = impl->Create(Kind::FloatCallback, seconds);
    impl->records[index].mask = kAxisX;
    Cold& c = impl->ColdOf(index);
    c.axes = kAxisX;
    // There is no getter to read a start from, so it is fixed now.
    c.from.x = from;
    c.to.x = to;
    impl->SetterOf(index) = std::move(setter);
    return impl->Handle(index);
}

} // namespace engine
