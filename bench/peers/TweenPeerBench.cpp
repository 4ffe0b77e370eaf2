// The tween update per tween beside tweeny: 10,000 float fields tweened from 0 to 1 over 0.5 s
// with out-quad easing, restarting when they end, stepped 1/60 s per frame. Ours are
// TweenField tweens in the tween system; tweeny's are tween<float> objects stepped one by one,
// each frame's value stored into the same fields, restarted by seeking back to 0.
#include <benchmark/benchmark.h>

#include <tweeny/tweeny.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/ValueTweens.h"

namespace {

using namespace engine;

constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60;
constexpr float kSeconds = 0.5f;

struct Volume : Component {
    float value = 0;
};

void Counters(benchmark::State& state) {
    state.counters["ns/tween"] = benchmark::Counter(static_cast<double>(kTweens) * 1e-9,
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_OursFloatField(benchmark::State& state) {
    World world{3};
    TweenSystem& tweens = world.AddSystem(std::make_unique<TweenSystem>(world), 0);
    std::vector<Volume*> volumes;
    for (int i = 0; i < kTweens; ++i) {
        volumes.push_back(&world.CreateObject("o").Add<Volume>());
    }
    world.Frame(kFrame);
    for (Volume* v : volumes) {
        TweenField(*v, v->value, 1, kSeconds).SetEase(Ease::OutQuad).SetLoops(-1);
    }
    for (int i = 0; i < 120; ++i) {
        tweens.FrameUpdate();
    }
    for (auto _ : state) {
        tweens.FrameUpdate();
    }
    benchmark::DoNotOptimize(volumes[0]->value);
    Counters(state);
}
BENCHMARK(BM_OursFloatField)->Unit(benchmark::kMicrosecond);

void BM_TweenyFloat(benchmark::State& state) {
    std::vector<std::unique_ptr<Volume>> volumes;
    std::vector<tweeny::tween<float>> list;
    list.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        volumes.push_back(std::make_unique<Volume>());
        list.push_back(tweeny::from(0.0f).to(1.0f).during(500).via(tweeny::easing::quadraticOut));
    }
    const float step = kFrame / kSeconds; // of the tween's progress
    auto frame = [&] {
        for (int i = 0; i < kTweens; ++i) {
            tweeny::tween<float>& t = list[static_cast<size_t>(i)];
            volumes[static_cast<size_t>(i)]->value = t.step(step);
            if (t.progress() >= 1.0f) {
                t.seek(0.0f);
            }
        }
    };
    for (int i = 0; i < 120; ++i) {
        frame();
    }
    for (auto _ : state) {
        frame();
    }
    benchmark::DoNotOptimize(volumes[0]->value);
    Counters(state);
}
BENCHMARK(BM_TweenyFloat)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
