// Inside the tween module (not for callers): the pool of tween records, the channel table and
// the functions the factories, the handle and the system share.
//
// Records are plain data in one vector, so the update walks memory in order; callbacks live
// apart, in blocks that never move, because a callback may start tweens (growing the pool)
// while it runs. A record that ends is only marked dead; its slot is freed at the end of the
// outermost update, when no callback of it can still be running.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/ValueTweens.h"

namespace engine::tween_detail {

enum class Kind : uint8_t {
    Vector,        // a transform's position, local position or local scale
    Rotation,      // a transform's rotation or local rotation
    Jump,          // position with hops
    Shake,         // local position, rotation or scale swinging about its start
    Value,         // a ValueAccess of 1 to 4 floats
    FloatCallback, // a number handed to a FloatSetter
    Sequence,      // a timeline of steps
    Callback,      // a sequence step that only runs its OnComplete
};

/// Which transform value a record writes.
enum class Slot : uint8_t { Position, LocalPosition, Rotation, LocalRotation, LocalScale };

enum class State : uint8_t {
    Free,
    Waiting, // made (or, inside a sequence, not reached in this pass); start value maybe not read
    Running,
    Dead, // ended; freed at the end of the outermost update
};

enum Flag : uint16_t {
    kPaused = 1 << 0,
    kValuesRead = 1 << 1, // start value captured (once per record, kept across loops)
    kFrom = 1 << 2,
    kClaimed = 1 << 3,  // holds its channels
    kNested = 1 << 4,   // a step of a sequence
    kPassDone = 1 << 5, // step finished in its sequence's current pass
    kRewound = 1 << 6,  // step back at its start in a backward pass
    kHasStart = 1 << 7,
    kHasUpdate = 1 << 8,
    kHasComplete = 1 << 9,
};

inline constexpr uint32_t kNoRecord = 0; // slot 0 is never used, so 0 links to nothing
/// Time slack so that sums of float frame times land on the ends they aim at.
inline constexpr double kTimeEpsilon = 1e-5;

struct Record {
    double position = 0; // seconds into the own timeline, delay included
    float duration = 0;  // one loop; a sequence's timeline
    float rate = 0;      // loops per second, 1 / duration, fixed when it starts
    float delay = 0;
    int32_t loops = 1;       // -1: for ever
    uint32_t generation = 0; // 0 once ended
    uint32_t ticket = 0;     // matches the entry of the update list it is in; 0: in none
    uint16_t flags = 0;
    Ease ease = kDefaultEase;
    LoopKind loopKind = LoopKind::Restart;
    TweenUpdate update = TweenUpdate::Frame;
    State state = State::Free;
    Kind kind = Kind::Vector;
    Slot slot = Slot::Position;
    uint8_t mode = 0;       // RotateMode for rotations
    uint8_t components = 0; // Value: 1 float, 2 Vec2, 3 Vec3, 4 Color; FullTurn: the one
                            // axis that turns (kAxisY, kAxisZ) or 0 when more do
    uint8_t axes = 0;       // channels it drives, one bit per component
    uint8_t suppressed = 0; // of those, the ones a newer tween took over
    ObjectId target;        // the object its value lives on; null for a bare number
    ObjectId targetObject;  // the scene object of `target` (KillTweens of an object)
    ObjectId link;
    Vec4 from{0};
    Vec4 to{0};
    Vec4 extra{0};         // jump: power, hops; shake: strength xyz, randomness; slerp:
                           // angle, 1 / sin(angle); one-axis full turn: the fixed rotation
    int32_t peaks = 0;     // shake: swings in one loop
    uint32_t seed = 0;     // shake
    uint64_t property = 0; // channel property; 0: none
    const void* context = nullptr;
    void (*get)() = nullptr; // ValueAccess functions, cast back by `components`
    void (*set)() = nullptr;
    // The sequence tree; steps are kept sorted by their start.
    uint32_t parent = kNoRecord;
    uint32_t firstChild = kNoRecord;
    uint32_t lastChild = kNoRecord;
    uint32_t nextSibling = kNoRecord;
    uint32_t prevSibling = kNoRecord;
    float startInParent = 0; // seconds on the parent's timeline
    float lastStepStart = 0; // sequence: where Join puts the next step
    int64_t passLoop = -1;   // sequence: the loop its steps are in (-1: none yet)
};

/// What a record needs only sometimes: its callbacks, and a shake's swing under way.
struct Extras {
    TweenCallback onStart;
    TweenCallback onUpdate;
    TweenCallback onComplete;
    FloatSetter setter;
    int32_t shakeSegment = -1; // the swing whose ends are below (-1: none yet)
    Vec3 shakeBase{0};         // the direction of the first swing
    Vec3 shakeFrom{0};
    Vec3 shakeTo{0};
};

/// Which tween owns each channel: open addressing, grown during warm-up only.
class ChannelTable {
public:
    struct Key {
        ObjectId target;
        uint64_t property = 0;
        uint32_t axis = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Owner {
        uint32_t index = kNoRecord;
        uint32_t generation = 0;
    };

    ChannelTable();
    /// Makes `owner` the channel's owner; returns the one before (empty when there was none).
    Owner Exchange(const Key& key, Owner owner);
    /// Frees the channel if `owner` still owns it.
    void Release(const Key& key, Owner owner);

private:
    struct Entry {
        Key key;
        Owner owner;
        bool used = false;
    };
    size_t Home(const Key& key) const;
    /// Where `key` is, or the free entry that ends its probe run.
    size_t Slot(const Key& key) const;
    void Grow();
    std::vector<Entry> _entries;
    size_t _count = 0;
};

struct UpdateEntry {
    uint32_t index;
    uint32_t ticket;
};

} // namespace engine::tween_detail

namespace engine {

struct TweenSystem::Impl {
    using Record = tween_detail::Record;
    static constexpr size_t kBlock = 256;
    using ExtrasBlock = std::array<tween_detail::Extras, kBlock>;

    explicit Impl(World& w);

    World& world;
    std::vector<Record> records;
    std::vector<std::unique_ptr<ExtrasBlock>> extras; // blocks of kBlock, never moved
    std::vector<uint32_t> freeSlots;
    std::vector<tween_detail::UpdateEntry> lists[3]; // by TweenUpdate, in order of listing
    std::vector<uint32_t> pendingRelease;
    tween_detail::ChannelTable channels;
    int passDepth = 0;     // updates under way
    int callbackDepth = 0; // user callbacks on the stack
    bool listsDirty = false;

    // ---- making and finding -------------------------------------------------------------
    uint32_t Create(tween_detail::Kind kind, float seconds);
    Record* Find(Tween handle);
    Tween Handle(uint32_t index) const { return Tween(index, records[index].generation); }
    tween_detail::Extras& ExtrasOf(uint32_t index) {
        return (*extras[index / kBlock])[index % kBlock];
    }
    uint32_t Root(uint32_t index) const;
    void List(uint32_t index, TweenUpdate update);
    void Unlist(uint32_t index);

    // ---- running (TweenUpdate.cpp) -------------------------------------------------------------
    void RunList(TweenUpdate update, float seconds);
    /// Moves a record to `position` on its own timeline; false when it ended or died there.
    /// `target` is its resolved target when the caller has it.
    bool GoTo(uint32_t index, double position, bool complete, Object* target = nullptr);
    /// GoTo's common case in short; false (and nothing done) when it is not that case.
    bool SteadyStep(uint32_t index, double position, Object* target);
    bool Start(uint32_t index);
    bool Finish(uint32_t index);
    bool DriveSequence(uint32_t index, int64_t loop, float tau, bool backward);
    bool DrivePass(uint32_t index, float tau, bool backward);
    void BeginPass(uint32_t index, int64_t loop);
    bool WriteAt(uint32_t index, double local);
    /// Every object the record (and its steps) is aimed at or linked to is live.
    bool Alive(uint32_t index) const;
    /// The per-update check: the objects of the record and its steps still exist; hands back
    /// the target.
    bool Reachable(uint32_t index, Object*& target) const;
    /// Before any callback: kills the whole tween (false) when one of its objects is no longer
    /// live, so that no callback runs into a destroyed object.
    bool CanRunCode(uint32_t index);
    bool AimsAt(uint32_t index, ObjectId id) const;
    void Invoke(TweenCallback& callback);

    // ---- ending -------------------------------------------------------------------------------
    void Kill(uint32_t index);
    void Complete(uint32_t index);
    void Collect();

    // ---- channels -----------------------------------------------------------------------------
    void Claim(uint32_t index);
    void Release(uint32_t index);

    // ---- values (TweenUpdate.cpp) --------------------------------------------------------------
    /// Captures the start value and applies From; the record's objects exist.
    void ReadStart(Record& record);
    /// Writes the value at eased progress `eased`; false when a setter's code killed it.
    /// `target` may be null: it is then looked up.
    bool Write(uint32_t index, float eased, Object* target);
    /// A FloatCallback's write: hands the number to its setter.
    bool WriteNumber(uint32_t index, float eased);
};

namespace tween_detail {
/// The impl of the current system, or null (after one diagnostic) when there is none.
TweenSystem::Impl* CurrentImpl();
uint32_t NextGeneration();
/// The generation handed out last: records with a higher one were made after this call.
uint32_t NewestGeneration();

inline bool Exists(const Record& r) {
    return r.state == State::Waiting || r.state == State::Running;
}
/// Seconds a step takes on its sequence's timeline.
inline float SpanOf(const Record& r) {
    return r.delay + r.duration * static_cast<float>(r.loops > 0 ? r.loops : 1);
}
/// Made and not started yet: the builder setters and sequences may still change it.
inline bool IsFresh(const Record& r) {
    return r.state == State::Waiting && r.position == 0 && (r.flags & (kValuesRead | kNested)) == 0;
}

/// Runs `fn(index)` on every top-level tween made before the call (not on ones its callbacks
/// start, which may reuse free slots below the end); counts the calls that return true.
template <class F> int ForEachTopLevel(TweenSystem::Impl& impl, F&& fn) {
    const uint32_t newest = NewestGeneration();
    int count = 0;
    for (uint32_t index = 1; index < impl.records.size(); ++index) {
        const Record& r = impl.records[index];
        if (Exists(r) && (r.flags & kNested) == 0 && r.generation <= newest && fn(index)) {
            ++count;
        }
    }
    return count;
}

/// The offset of a shake at progress 0..1 (zero at both ends); `cache` keeps the ends of the
/// swing under way, so that its random directions are drawn once per swing.
Vec3 ShakeOffset(const Record& record, float progress, Extras& cache);
} // namespace tween_detail

} // namespace engine
