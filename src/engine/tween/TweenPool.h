// Inside the tween module (not for callers): the pool of tween records, the channel table and
// the functions the factories, the handle and the system share.
//
// Records are plain data in one vector, so the update walks memory in order; callbacks live
// apart, in blocks that never move, because a callback may start tweens (growing the pool)
// while it runs. A record that ends is only marked dead; its slot is freed at the end of the
// outermost update, when no callback of it can still be running.
#pragma once

#include <array>
#include <climits>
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

/// How a started record writes its value: its kind, slot and way of turning in one, chosen once
/// its start value is read, so that an update makes one choice rather than several.
enum class Op : uint8_t {
    None, // sequences and callback steps: nothing of their own
    Position,
    LocalPosition,
    LocalScale,
    ShortestTurn,
    FullTurnZ,     // about z alone
    FullTurnY,     // about y alone
    FullTurnEuler, // through all three angles
    AxisAdd,       // about one of the object's own axes
    AxisAddEuler,  // about several
    Jump,
    ShakePosition,
    ShakeScale,
    ShakeRotation,
    Value,
    ValueFloat, // a single float through its setter
    Field,      // a single float field, written in place (TweenField)
    Number,
};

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
    // Sequence: every step (and theirs) is aimed at nothing or at the sequence's own target,
    // which is then set, and none is linked; that target's check is theirs too.
    kStepsCovered = 1 << 10,
    // The loop in `loop` runs backwards (a yoyo's odd loop): worked out with it, once.
    kBackwardLoop = 1 << 11,
    // Its `object` (or a number's link) may point at an object freed since: it must be looked
    // up by id before it is trusted again (see RunList).
    kStale = 1 << 12,
    // A step aimed at what its sequence is aimed at (both at nothing, or at the one object the
    // sequence's steps share): it is handed the sequence's object rather than looking it up.
    kSharesTarget = 1 << 13,
    // A rotation op that writes the world rotation rather than the local one.
    kWorldRotation = 1 << 14,
    // Sequence: `sequence.pending` holds the first step not found done in this pass. Until
    // a walk over the steps has found it, the walk starts from the first step.
    kPendingKnown = 1 << 15,
};

inline constexpr uint32_t kNoRecord = 0; // slot 0 is never used, so 0 links to nothing
inline constexpr uint32_t kNotListed = 0xffffffffu;
inline constexpr uint32_t kNoPath = 0xffffffffu;
/// SequencePayload::alone when no step is under way: never a record's index.
inline constexpr uint32_t kNoStepRunning = 0xfffffffeu;
/// Time slack so that sums of float frame times land on the ends they aim at.
inline constexpr double kTimeEpsilon = 1e-5;

/// A value tween's setter and the word handed to it (its getter, needed rarely, is cold).
struct ValueFunctions {
    const void* context;
    void (*set)();
};

/// TweenField's setter: a record with it writes the float at its context directly.
void SetFloatField(Object&, const void* field, float v);

inline constexpr double kNoLimit = -1e300; // Record::limit when no loop is known

// What the update writes from, in the record itself: each op that fits keeps a copy of its
// values here, made once when its start value is read (they do not change after that). Ops
// that need more (shortest turns, several-angle local turns, jumps, values of 2 to 4 floats)
// read them from Cold.
struct VectorPayload { // Position, LocalPosition, LocalScale, FullTurnEuler
    Vec3 from;
    Vec3 to;
};
struct TurnPayload { // FullTurnZ, FullTurnY: the turning angle and the fixed rotation beside it
    Vec4 fixed;
    float from;
    float to;
};
struct AxisPayload { // AxisAdd: the start rotation, then a turn about one of its axes
    Vec4 from;
    float degrees;
    uint8_t axis; // kAxisX, kAxisY or kAxisZ
};
struct ShakePayload { // ShakePosition, ShakeScale, ShakeRotation
    Vec4 from;        // the value at rest (a rotation for ShakeRotation)
    uint32_t path;    // where its swings are in the shake paths; kNoPath: worked out live
    int32_t peaks;    // swings in one loop
};
struct FieldPayload { // Field
    float* field;
    float from;
    float to;
};
struct SetterPayload { // ValueFloat
    void (*set)(Object&, const void*, float);
    const void* context;
    float from;
    float to;
};
struct NumberPayload { // Number
    float from;
    float to;
    // Its setter when plain and small (FloatSetter::PlainInvoker): called on these bytes, so
    // that an update reads nothing else. Any other setter: a call of the one where it is kept,
    // whose address the bytes hold (its block never moves). Never null once it has started.
    FloatSetter::Invoker call;
    alignas(8) unsigned char capture[8];
};
struct SequencePayload { // Sequence (the home of these, not a copy)
    float duration;      // a copy of Cold::duration, taken when it starts
    // The first step not found done in this pass, so that the update does not walk over the
    // ones before it (kNoRecord: none left); only while the record has kPendingKnown.
    uint32_t pending;
    uint32_t firstChild;
    // The loop its steps are in (-1: none yet); loops past INT32_MAX count as that one.
    int32_t passLoop;
    // While the timeline stays below `aloneUntil`, `alone` is the only step of this pass that
    // is not done, and no other starts: an update need not walk the steps (kNoRecord: not
    // known; kNoStepRunning: every step reached is done, as in a pause between steps or at the
    // end of the timeline, and the update has nothing to do).
    uint32_t alone;
    float aloneUntil;
};

/// Where a step of a sequence sits: named, since a union may hold no anonymous struct.
struct StepPlace {
    float startInParent; // seconds on the parent's timeline
    uint32_t nextSibling;
};

// Laid out for the update, one cache line a tween: what a steady update of a running tween
// reads and writes, and nothing else; the rest is in Cold, at the same index.
struct alignas(64) Record {
    double position = 0; // seconds into the own timeline, delay included
    // While the time stays in the loop the last update found it in, an update needs no whole
    // loop number: it is there as long as (position - delay) * rate stays below this bound,
    // and floor(limit) is that loop. kNoLimit: not known (the update goes the long way).
    double limit = kNoLimit;
    float delay = 0;
    float rate = 0; // loops per second, 1 / duration, fixed when it starts
    uint16_t flags = 0;
    State state = State::Free;
    Kind kind = Kind::Vector;
    Op op = Op::None;
    Ease ease = kDefaultEase;
    uint8_t dispatch = 0; // op and ease as one case of the update's switch (DispatchOf)
    uint8_t mask = 0;     // the channels it writes: those it drives that no newer tween took
    union {
        // At the top of a tree: the object it is aimed at, as last checked (see kStale).
        Object* object = nullptr;
        StepPlace step; // a step of a sequence (steps are kept sorted by their start)
    };
    union {
        VectorPayload vector{};
        TurnPayload turn;
        AxisPayload axis;
        ShakePayload shake;
        FieldPayload field;
        SetterPayload setter;
        NumberPayload number;
        SequencePayload sequence;
    };
};
static_assert(sizeof(Record) == 64, "a record is one cache line");

/// What a steady update does not read of a record, at the same index.
struct Cold {
    uint32_t generation = 0;        // 0 once ended
    uint32_t listSlot = kNotListed; // where it is in its update list
    float duration = 0;             // one loop; a sequence's timeline
    int32_t loops = 1;              // -1: for ever
    LoopKind loopKind = LoopKind::Restart;
    Slot slot = Slot::Position;
    uint8_t mode = 0;       // RotateMode for rotations; shake: 1 when it fades out
    uint8_t components = 0; // Value: 1 float, 2 Vec2, 3 Vec3, 4 Color; FullTurn and
                            // LocalAxisAdd: the one axis that turns (kAxisX, kAxisY, kAxisZ)
                            // or 0 when more do
    TweenUpdate update = TweenUpdate::Frame;
    uint8_t axes = 0;       // channels it drives, one bit per component
    uint8_t suppressed = 0; // of those, the ones a newer tween took over
    ObjectId target;        // the object its value lives on; null for a bare number
    ObjectId link;
    union {
        float angle = 0; // shortest turn: the angle between its ends (radians); 0: blended straight
        uint32_t seed;   // shake
    };
    Vec4 from{0};
    Vec4 to{0};
    union {
        // jump: power, hops; shake: strength xyz, randomness; shortest turn: the unit rotation
        // at right angles to `from` toward `to`; one-axis turns: the fixed rotation on the
        // other side of the turning axis
        Vec4 extra{0};
        ValueFunctions value; // Value
    };
    int32_t peaks = 0;           // shake: swings in one loop
    uint32_t path = kNoPath;     // shake: where its swings' ends are in the shake paths
    uint32_t parent = kNoRecord; // the sequence it is a step of
    uint32_t channelHint = 0;    // where its channels' entry was when it claimed them
    ObjectId targetObject;       // the scene object of `target` (KillTweens of an object)
    uint64_t property = 0;       // channel property; 0: none
    void (*get)() = nullptr;     // Value: its getter, cast back by `components`
    uint32_t lastChild = kNoRecord;
    uint32_t prevSibling = kNoRecord;
    float lastStepStart = 0; // sequence: where Join puts the next step
};

/// What a record needs only sometimes: its callbacks.
struct Extras {
    TweenCallback onStart;
    TweenCallback onUpdate;
    TweenCallback onComplete;
};

/// A number tween's setter, read on each of its updates: one cache line each, in blocks of
/// their own so that the setters of many number tweens lie together.
struct alignas(64) SetterSlot {
    FloatSetter setter;
};

/// The swings of running shakes: each shake's offsets at rest, at every peak and at rest again,
/// worked out when it starts, so that an update only blends two of them. Runs come in sizes of
/// a power of two and are reused by later shakes; the store grows during warm-up only.
class ShakePaths {
public:
    ShakePaths();
    /// Room for `points` offsets; returns where they start.
    uint32_t Allocate(int points);
    void Free(uint32_t at, int points);
    /// Paths of `points` offsets made ahead until `count` of them can be out at once.
    void Reserve(size_t count, int points);
    Vec3* At(uint32_t at) { return _points.data() + at; }

private:
    static int SizeClass(int points);
    std::vector<Vec3> _points;
    std::vector<std::vector<uint32_t>> _free; // by size class
    std::vector<uint32_t> _carved;            // paths ever made, by size class
};

/// Which tween owns each channel: open addressing, grown during warm-up only (entries whose
/// axes are all free are kept until then, so no deletion ever moves another). One entry holds
/// the (up to four) axes of one value of one target, so that a tween of a whole vector claims
/// and frees its channels in one look-up.
class ChannelTable {
public:
    struct Key {
        ObjectId target;
        uint64_t property = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Owner {
        uint32_t index = kNoRecord;
        uint32_t generation = 0;
    };

    ChannelTable();
    /// Makes `owner` the owner of the axes in `axes` (one bit each) of the value; hands back
    /// the owner each had before in `previous` (empty where there was none), and returns where
    /// the entry is, a hint for Release and the next Exchange of the value.
    uint32_t Exchange(const Key& key, uint8_t axes, Owner owner, Owner (&previous)[4],
                      uint32_t hint);
    /// Frees the axes in `axes` that `owner` still owns.
    void Release(const Key& key, uint8_t axes, Owner owner, uint32_t hint);

private:
    struct Entry {
        Key key;
        Owner owners[4];
        bool used = false;
    };
    static bool Held(const Entry& e);
    size_t Home(const Key& key) const;
    /// Where `key` is, or the free entry that ends its probe run.
    size_t Slot(const Key& key) const;
    void Grow();
    std::vector<Entry> _entries;
    size_t _count = 0;
};

/// What this update's check resolved of a record at the top of its tree: its target and link
/// (null where it has none). Until the record dies they stay in memory (an object is freed at
/// the end of a frame, or by a scene load, which kills the tweens aimed at it), so asking them
/// whether they are live needs no look-up.
struct Resolved {
    Object* target = nullptr;
    const Object* link = nullptr;
};

/// An update list's entry: a record's index, or kNoRecord where one was taken off the list
/// during an update (the next Collect closes the gap).
using UpdateEntry = uint32_t;

/// Which case of the update's switch a record takes: the common ops with each ease have a case
/// of their own, with the ease's formula written into it; the rest share a generic one.
inline constexpr uint8_t kDispatchGeneric = 0;
inline constexpr uint8_t kDispatchSequence = 255;
inline constexpr Op kDispatchedOps[] = {Op::Position, Op::LocalPosition, Op::LocalScale,
                                        Op::Field,    Op::ValueFloat,    Op::Number};
inline constexpr int kEases = 8;
constexpr uint8_t DispatchOf(Op op, Ease ease) {
    for (int i = 0; i < 6; ++i) {
        if (kDispatchedOps[i] == op) {
            return static_cast<uint8_t>(1 + i * kEases + static_cast<int>(ease));
        }
    }
    return kDispatchGeneric;
}

} // namespace engine::tween_detail

namespace engine {

struct TweenSystem::Impl {
    using Record = tween_detail::Record;
    static constexpr size_t kBlock = 256;
    using ExtrasBlock = std::array<tween_detail::Extras, kBlock>;
    using SetterBlock = std::array<tween_detail::SetterSlot, kBlock>;

    explicit Impl(World& w);

    World& world;
    std::vector<Record> records;
    std::vector<tween_detail::Cold> cold;              // beside records, index for index
    std::vector<std::unique_ptr<ExtrasBlock>> extras;  // blocks of kBlock, never moved
    std::vector<std::unique_ptr<SetterBlock>> setters; // likewise
    std::vector<uint32_t> freeSlots;
    std::vector<tween_detail::UpdateEntry> lists[3]; // by TweenUpdate, in order of listing
    std::vector<uint32_t> pendingRelease;
    tween_detail::ChannelTable channels;
    tween_detail::ShakePaths shakePaths;
    // Bumped whenever `records` or an update list may have moved in memory (a record or an
    // entry added), so that an update holding pointers into them knows when to fetch them anew.
    uint64_t poolMoves = 0;
    int passDepth = 0;     // updates under way
    int callbackDepth = 0; // user callbacks on the stack
    bool listsDirty = false;
    // By list: registry::LifeChanges() when the list's last update checked every record's
    // objects by id (and found each number tween's link live). While it is still the count, no
    // object has gone or been marked since, and the pointers the records keep (Record::object,
    // and the links of number tweens) are good, their objects live, unless kStale.
    uint64_t checkedAt[3] = {kNeverChecked, kNeverChecked, kNeverChecked};
    static constexpr uint64_t kNeverChecked = ~uint64_t{0};

    // ---- making and finding -------------------------------------------------------------
    uint32_t Create(tween_detail::Kind kind, float seconds);
    Record* Find(Tween handle);
    Tween Handle(uint32_t index) const { return Tween(index, cold[index].generation); }
    uint32_t GenerationOf(uint32_t index) const { return cold[index].generation; }
    /// A sequence's first step (kNoRecord for every other kind, which has none).
    uint32_t FirstChild(uint32_t index) const {
        const Record& r = records[index];
        return r.kind == tween_detail::Kind::Sequence ? r.sequence.firstChild
                                                      : tween_detail::kNoRecord;
    }
    uint32_t NextSibling(uint32_t step) const { return records[step].step.nextSibling; }
    /// Aims a record at the top of its tree at `object` (null: none) and keeps the pointer.
    void SetTarget(uint32_t index, Object* object);
    tween_detail::Cold& ColdOf(uint32_t index) { return cold[index]; }
    const tween_detail::Cold& ColdOf(uint32_t index) const { return cold[index]; }
    uint32_t IndexOf(const Record& r) const { return static_cast<uint32_t>(&r - records.data()); }
    tween_detail::Extras& ExtrasOf(uint32_t index) {
        return (*extras[index / kBlock])[index % kBlock];
    }
    FloatSetter& SetterOf(uint32_t index) {
        return (*setters[index / kBlock])[index % kBlock].setter;
    }
    uint32_t Root(uint32_t index) const;
    void List(uint32_t index, TweenUpdate update);
    void Unlist(uint32_t index);

    // ---- running (TweenUpdate.cpp) -------------------------------------------------------------
    void RunList(TweenUpdate update, float seconds);
    /// RunList's long way for one record: the check by id, then starts, loop ends, callbacks.
    /// `trusted`: whether this update trusts the records' pointers.
    [[gnu::noinline]] void RunLong(uint32_t index, double position, bool trusted);
    /// The long way for a record whose pointers this update trusts (no check by id).
    [[gnu::noinline]] void RunChecked(uint32_t index, double position);
    /// Moves a record to `position` on its own timeline; false when it ended or died there.
    /// `target` is its resolved target when the caller has it.
    /// `resolved`: what this update's check found, for a record at the top of its tree.
    bool GoTo(uint32_t index, double position, bool complete, Object* target = nullptr,
              const tween_detail::Resolved* resolved = nullptr);
    bool Start(uint32_t index, const tween_detail::Resolved* resolved);
    bool Finish(uint32_t index, const tween_detail::Resolved* resolved);
    /// `target`: the sequence's own target, resolved (null: look its steps' targets up).
    bool DriveSequence(uint32_t index, int64_t loop, float tau, bool backward, Object* target);
    bool DrivePass(uint32_t index, float tau, bool backward, Object* target);
    void BeginPass(uint32_t index, int64_t loop);
    bool WriteAt(uint32_t index, double local, Object* target);
    /// Every object the record (and its steps) is aimed at or linked to is live.
    bool Alive(uint32_t index) const;
    /// The per-update check of a sequence's steps: the objects they are aimed at or linked to
    /// still exist.
    bool StepsReachable(uint32_t index) const;
    /// Before any callback: kills the whole tween (false) when one of its objects is no longer
    /// live, so that no callback runs into a destroyed object.
    bool CanRunCode(uint32_t index, const tween_detail::Resolved* resolved = nullptr);
    bool AimsAt(uint32_t index, ObjectId id) const;
    void Invoke(TweenCallback& callback);

    // ---- ending -------------------------------------------------------------------------------
    void Kill(uint32_t index);
    void Complete(uint32_t index);
    void Collect();

    // ---- channels -----------------------------------------------------------------------------
    void Claim(uint32_t index);
    void Release(uint32_t index);

    // ---- values (TweenStart.cpp) ---------------------------------------------------------------
    /// Captures the start value and applies From; the record's objects exist. Then copies
    /// what its writes need into the record (Compile).
    void ReadStart(uint32_t index);
    void Compile(uint32_t index);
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
inline float SpanOf(const Record& r, const Cold& c) {
    return r.delay + c.duration * static_cast<float>(c.loops > 0 ? c.loops : 1);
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
        if (Exists(r) && (r.flags & kNested) == 0 && impl.cold[index].generation <= newest &&
            fn(index)) {
            ++count;
        }
    }
    return count;
}

/// Shakes with more swings (minutes of shaking) work out the two ends of the swing under way on
/// every update instead of keeping them all.
inline constexpr int kMaxShakePathPeaks = 4096;
Vec3 ShakePeak(const Cold& record, Vec3 base, int i);
/// The direction of a shake's first swing, from its seed (the others stray from it).
Vec3 BaseDirection(uint32_t seed);
/// Works out a starting shake's swings into `path` (peaks + 2 offsets).
void PrepareShake(const Cold& record, Vec3* path);
} // namespace tween_detail

} // namespace engine
