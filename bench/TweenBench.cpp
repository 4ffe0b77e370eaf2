// Tween engine: the update cost per running tween with 10,000 tweens of mixed kinds, the cost of
// starting and finishing 10,000 tweens, and heap allocations in each, measured beside a naive
// design (one heap object with a std::function per tween) doing the same work in the same run.
//
// Allocations are counted by replacing the global operator new in this binary.
//
// Under callgrind the update benchmarks also count instructions, which repeat exactly where
// wall times on a shared machine do not: after the warm-up, 100 frames of each are collected
// and dumped on their own, labelled "ours N" or "naive N" by the kind. Divide by 1,000,000 for the
// instructions per tween update:
//
//     valgrind --tool=callgrind --instr-atstart=no build/release/bench/tween_bench
//         --benchmark_filter='UpdateMixed/(7|8)$' --benchmark_min_time=0.000001
//     callgrind_annotate callgrind.out.<pid>.<n>
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/ValueTweens.h"

namespace {
size_t gAllocations = 0;
} // namespace

void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
// GCC sees the replaced new and delete inlined together and takes malloc/free for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace engine;

constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60;

/// Under callgrind: the instructions of 100 calls of `frame`, dumped as "`design` N" (N: the
/// kind).
template <class F>
void CountInstructions(const char* design, const benchmark::State& state, F&& frame) {
    if (!RUNNING_ON_VALGRIND) {
        return;
    }
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < 100; ++i) {
        frame();
    }
    const std::string label = std::string(design) + " " + std::to_string(state.range(0));
    CALLGRIND_DUMP_STATS_AT(label.c_str());
    CALLGRIND_STOP_INSTRUMENTATION;
}

struct Volume : Component {
    float value = 0;
};

/// A world with `count` objects, one scene per benchmark run.
struct Scene {
    World world{11};
    TweenSystem& tweens = world.AddSystem(std::make_unique<TweenSystem>(world), 0);
    std::vector<SceneObject*> objects;
    std::vector<Volume*> volumes;

    explicit Scene(int count) {
        for (int i = 0; i < count; ++i) {
            SceneObject& o = world.CreateObject("o");
            o.transform().SetPosition(
                {static_cast<float>(i % 100), 0, static_cast<float>(i / 100)});
            objects.push_back(&o);
            volumes.push_back(&o.Add<Volume>());
        }
        world.Frame(kFrame); // sets the frame time FrameUpdate reads
    }
};

/// The mix a level runs: moves, heights, scales, both rotation modes, fields, shakes, numbers
/// with a setter, and short looping sequences; all looping for ever so the count stays.
/// `onlyKind` >= 0 gives every tween that one kind instead (the per-kind breakdown).
void StartMixed(Scene& scene, float* sink, int onlyKind = -1) {
    for (int i = 0; i < static_cast<int>(scene.objects.size()); ++i) {
        Transform& t = scene.objects[i]->transform();
        const float f = static_cast<float>(i % 7) + 1;
        switch (onlyKind >= 0 ? onlyKind : i % 9) {
        case 0:
            TweenMove(t, t.position() + Vec3(f, 1, 0), 1.5f).SetLoops(-1, LoopKind::Yoyo);
            break;
        case 1:
            TweenLocalMoveY(t, f, 0.7f).SetEase(Ease::InCubic).SetLoops(-1, LoopKind::Yoyo);
            break;
        case 2:
            TweenScale(t, 1.2f, 0.5f).SetEase(Ease::OutBack).SetLoops(-1, LoopKind::Yoyo);
            break;
        case 3:
            TweenRotate(t, {0, 90 * f, 0}, 2).SetLoops(-1, LoopKind::Yoyo);
            break;
        case 4:
            TweenLocalRotate(t, {0, 0, -360}, 4, RotateMode::FullTurn)
                .SetEase(Ease::Linear)
                .SetLoops(-1);
            break;
        case 5: {
            Volume& v = *scene.volumes[i];
            TweenField(v, v.value, 1, 0.5f).SetLoops(-1, LoopKind::Yoyo);
            break;
        }
        case 6:
            TweenShakePosition(t, 0.9f, 1, {20, 90, true}).SetLoops(-1);
            break;
        case 7:
            TweenFloat(0, 100, 0.4f, [sink](float v) { *sink += v; })
                .SetLink(*scene.objects[i])
                .SetLoops(-1);
            break;
        default: {
            Sequence s = TweenSequence();
            s.Append(TweenScale(t, 1.2f, 0.3f).SetEase(Ease::Linear))
                .Append(TweenScale(t, 0.8f, 0.5f).SetEase(Ease::Linear))
                .AppendInterval(0.2f);
            s.SetLoops(-1);
            break;
        }
        }
    }
}

void BM_TweenUpdateMixed(benchmark::State& state) {
    Scene scene(kTweens);
    float sink = 0;
    StartMixed(scene, &sink, static_cast<int>(state.range(0)));
    for (int i = 0; i < 120; ++i) {
        scene.tweens.FrameUpdate(); // warm up: everything started, pools at size
    }
    // Counted over 300 frames outside the timed loop, where the framework allocates nothing.
    const size_t before = gAllocations;
    for (int i = 0; i < 300; ++i) {
        scene.tweens.FrameUpdate();
    }
    const double allocsPerFrame = static_cast<double>(gAllocations - before) / 300;
    CountInstructions("ours", state, [&] { scene.tweens.FrameUpdate(); });
    for (auto _ : state) {
        scene.tweens.FrameUpdate();
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ns/tween"] = benchmark::Counter(static_cast<double>(kTweens) * 1e-9,
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.counters["allocs/frame"] = allocsPerFrame;
    state.counters["active"] = static_cast<double>(scene.tweens.activeCount());
}
// -1: the mix; 0..8: one kind only (move, height, scale, rotate, full turn, field, shake,
// number with a setter, sequence).
BENCHMARK(BM_TweenUpdateMixed)->Unit(benchmark::kMicrosecond)->DenseRange(-1, 8);

void BM_TweenStartFinish(benchmark::State& state) {
    Scene scene(kTweens);
    int completes = 0;
    auto round = [&] {
        for (int i = 0; i < kTweens; ++i) {
            TweenMoveX(scene.objects[i]->transform(), static_cast<float>(i), 0.01f)
                .OnComplete([&completes] { ++completes; });
        }
        scene.tweens.FrameUpdate(); // one frame: each starts, writes its end and is freed
    };
    round(); // warm up the pool
    const size_t before = gAllocations;
    for (int i = 0; i < 10; ++i) {
        round();
    }
    const double allocsPerTween = static_cast<double>(gAllocations - before) / (10.0 * kTweens);
    for (auto _ : state) {
        round();
    }
    benchmark::DoNotOptimize(completes);
    state.counters["ns/tween"] = benchmark::Counter(static_cast<double>(kTweens) * 1e-9,
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.counters["allocs/tween"] = allocsPerTween;
}
BENCHMARK(BM_TweenStartFinish)->Unit(benchmark::kMicrosecond);

// The same for shakes, whose swings are worked out when they start into a store of their own:
// after the first round that store is reused, so starting one allocates nothing.
void BM_TweenStartFinishShake(benchmark::State& state) {
    Scene scene(kTweens);
    auto round = [&] {
        for (int i = 0; i < kTweens; ++i) {
            TweenShakePosition(scene.objects[i]->transform(), 0.01f, 1, {20 + i % 7, 90, true});
        }
        scene.tweens.FrameUpdate();
    };
    round();
    const size_t before = gAllocations;
    for (int i = 0; i < 10; ++i) {
        round();
    }
    const double allocsPerTween = static_cast<double>(gAllocations - before) / (10.0 * kTweens);
    for (auto _ : state) {
        round();
    }
    state.counters["ns/tween"] = benchmark::Counter(static_cast<double>(kTweens) * 1e-9,
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.counters["allocs/tween"] = allocsPerTween;
}
BENCHMARK(BM_TweenStartFinishShake)->Unit(benchmark::kMicrosecond);

// ---- the naive design, for comparison ----------------------------------------------------------

struct NaiveTween {
    float elapsed = 0;
    float duration = 1;
    bool yoyo = false;
    bool loop = true;
    Ease ease = kDefaultEase;         // the curve its counterpart of ours runs
    std::function<void(float)> apply; // eased progress -> writes the value
    std::function<void()> onComplete;
};

std::unique_ptr<NaiveTween> Naive(float duration, bool yoyo, std::function<void(float)> apply,
                                  Ease ease = kDefaultEase) {
    auto t = std::make_unique<NaiveTween>();
    t->duration = duration;
    t->ease = ease;
    t->yoyo = yoyo;
    t->apply = std::move(apply);
    return t;
}

/// A naive sequence: a chain of steps, each a naive tween of its own (a heap object with a
/// std::function), played by a naive tween of the whole timeline (run linearly). Each update
/// goes over the steps reached so far, as a plain sequence would: a finished one is skipped
/// once it has landed on its end, the one under way is written.
struct NaiveChain {
    struct Step {
        float start; // seconds into the timeline
        std::unique_ptr<NaiveTween> tween;
        bool done = false;
    };
    std::vector<Step> steps;
    float last = 0;

    /// `t`: seconds into the timeline.
    void At(float t) {
        if (t < last) {
            for (Step& step : steps) {
                step.done = false; // the timeline restarted
            }
        }
        last = t;
        for (Step& step : steps) {
            if (t < step.start) {
                break; // steps are in order of their start
            }
            if (step.done) {
                continue;
            }
            NaiveTween& tween = *step.tween;
            tween.elapsed = t - step.start;
            float u = tween.elapsed / tween.duration;
            if (u >= 1) {
                u = 1;
                step.done = true;
            }
            tween.apply(EaseValue(tween.ease, u));
        }
    }
};

NaiveChain::Step Step(float start, float duration, std::function<void(float)> apply) {
    auto tween = Naive(duration, false, std::move(apply));
    tween->loop = false;
    tween->ease = Ease::Linear;
    return {start, std::move(tween)};
}

/// The same mix as StartMixed, each tween a heap object whose std::function captures its
/// target and values; a sequence's chain is kept in `chains`.
std::vector<std::unique_ptr<NaiveTween>>
StartNaiveMixed(Scene& scene, float* sink, int onlyKind,
                std::vector<std::unique_ptr<NaiveChain>>& chains) {
    std::vector<std::unique_ptr<NaiveTween>> list;
    for (int i = 0; i < static_cast<int>(scene.objects.size()); ++i) {
        Transform* t = &scene.objects[i]->transform();
        const float f = static_cast<float>(i % 7) + 1;
        const Vec3 p = t->position();
        const Quat q = t->rotation();
        switch (onlyKind >= 0 ? onlyKind : i % 9) {
        case 0:
            list.push_back(
                Naive(1.5f, true, [t, p, f](float e) { t->SetPosition(p + Vec3(f, 1, 0) * e); }));
            break;
        case 1:
            list.push_back(Naive(
                0.7f, true,
                [t, from = t->localPosition().y, to = f](float e) {
                    Vec3 l = t->localPosition();
                    l.y = from + (to - from) * e;
                    t->SetLocalPosition(l);
                },
                Ease::InCubic));
            break;
        case 2:
            list.push_back(Naive(
                0.5f, true,
                [t, from = t->localScale().x, to = 1.2f](float e) {
                    t->SetLocalScale(Vec3(from + (to - from) * e));
                },
                Ease::OutBack));
            break;
        case 3:
            list.push_back(Naive(2, true, [t, q, f](float e) {
                t->SetRotation(Slerp(q, EulerToQuat({0, 90 * f, 0}), e));
            }));
            break;
        case 4:
            list.push_back(Naive(
                4, false,
                [t](float e) {
                    t->SetLocalEulerAngles({0, 0, -360 * e});
                },
                Ease::Linear));
            break;
        case 5: {
            float* v = &scene.volumes[i]->value;
            list.push_back(Naive(
                0.5f, true, [v, from = *v, to = 1.0f](float e) { *v = from + (to - from) * e; }));
            break;
        }
        case 6:
            list.push_back(Naive(0.9f, false, [t, p](float e) {
                t->SetLocalPosition(p + Vec3(std::sin(e * 113), std::sin(e * 71), 0) * (1 - e));
            }));
            break;
        case 7:
            list.push_back(Naive(0.4f, false, [sink, from = 0.0f, to = 100.0f](float e) {
                *sink += from + (to - from) * e;
            }));
            break;
        default: {
            // Scale to 1.2 in 0.3 s, to 0.8 in 0.5 s, then 0.2 s of nothing, looping.
            auto chain = std::make_unique<NaiveChain>();
            const float start = t->localScale().x;
            chain->steps.push_back(Step(0, 0.3f, [t, start](float u) {
                t->SetLocalScale(Vec3(start + (1.2f - start) * u));
            }));
            chain->steps.push_back(Step(
                0.3f, 0.5f, [t](float u) { t->SetLocalScale(Vec3(1.2f + (0.8f - 1.2f) * u)); }));
            NaiveChain* played = chain.get();
            chains.push_back(std::move(chain));
            auto tween = Naive(1, false, [played](float e) { played->At(e * 1.0f); });
            tween->ease = Ease::Linear;
            list.push_back(std::move(tween));
            break;
        }
        }
    }
    return list;
}

void NaiveUpdate(std::vector<std::unique_ptr<NaiveTween>>& list, float dt) {
    for (std::unique_ptr<NaiveTween>& t : list) {
        t->elapsed += dt;
        float u = t->elapsed / t->duration;
        bool done = false;
        if (u >= 1) {
            if (t->loop) {
                const float loops = std::floor(u);
                u -= loops;
                if (t->yoyo && (static_cast<int>(loops) & 1)) {
                    u = 1 - u;
                }
            } else {
                u = 1;
                done = true;
            }
        }
        t->apply(EaseValue(t->ease, u));
        if (done && t->onComplete) {
            t->onComplete();
        }
    }
}

void BM_NaiveUpdateMixed(benchmark::State& state) {
    Scene scene(kTweens);
    float sink = 0;
    std::vector<std::unique_ptr<NaiveChain>> chains;
    std::vector<std::unique_ptr<NaiveTween>> list =
        StartNaiveMixed(scene, &sink, static_cast<int>(state.range(0)), chains);
    for (int i = 0; i < 120; ++i) {
        NaiveUpdate(list, kFrame);
    }
    const size_t before = gAllocations;
    for (int i = 0; i < 300; ++i) {
        NaiveUpdate(list, kFrame);
    }
    const double allocsPerFrame = static_cast<double>(gAllocations - before) / 300;
    CountInstructions("naive", state, [&] { NaiveUpdate(list, kFrame); });
    for (auto _ : state) {
        NaiveUpdate(list, kFrame);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ns/tween"] = benchmark::Counter(static_cast<double>(kTweens) * 1e-9,
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.counters["allocs/frame"] = allocsPerFrame;
}
// The same kinds, the same way, each through the curve ours runs (EaseValue, as a naive tween
// holding its ease would call it), each blending between ends it holds (captured values, not
// constants the compiler could fold into the blend, as ours keeps its ends in its record); its
// shake and full turn do less work than ours (two sines, no random swings; Euler angles). Its
// sequence is a real chain of steps (NaiveChain), each a naive tween of its own, as the naive
// design would make one.
BENCHMARK(BM_NaiveUpdateMixed)->Unit(benchmark::kMicrosecond)->DenseRange(-1, 8);

void BM_NaiveStartFinish(benchmark::State& state) {
    Scene scene(kTweens);
    int completes = 0;
    std::vector<std::unique_ptr<NaiveTween>> list;
    list.reserve(kTweens);
    auto round = [&] {
        for (int i = 0; i < kTweens; ++i) {
            Transform* t = &scene.objects[i]->transform();
            const float from = t->position().x;
            const float to = static_cast<float>(i);
            auto tween = Naive(0.01f, false, [t, from, to](float e) {
                Vec3 p = t->position();
                p.x = from + (to - from) * e;
                t->SetPosition(p);
            });
            tween->loop = false;
            tween->onComplete = [&completes] { ++completes; };
            list.push_back(std::move(tween));
        }
        NaiveUpdate(list, kFrame);
        std::erase_if(
            list, [](const std::unique_ptr<NaiveTween>& t) { return t->elapsed >= t->duration; });
    };
    round();
    const size_t before = gAllocations;
    for (int i = 0; i < 10; ++i) {
        round();
    }
    const double allocsPerTween = static_cast<double>(gAllocations - before) / (10.0 * kTweens);
    for (auto _ : state) {
        round();
    }
    benchmark::DoNotOptimize(completes);
    state.counters["ns/tween"] = benchmark::Counter(static_cast<double>(kTweens) * 1e-9,
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.counters["allocs/tween"] = allocsPerTween;
}
BENCHMARK(BM_NaiveStartFinish)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
