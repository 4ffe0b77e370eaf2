// Every stage of play, on the shipped content: the autoplay bot plays one whole cycle from each
// of the ten level templates (and from levels 11 and 24, which reuse them with later trophies),
// headless, and each frame of play is timed and counted (heap allocations, glyphs rasterised)
// under the stage it belongs to. Each stage reports its median, 99th percentile and heaviest
// frame, over all levels and for each level, so its heaviest moment is in the figures whatever
// level has it.
//
// A scene load is a stage of its own: the frame that builds the scene and the two that follow,
// in which the scene's components take their first step (the level manager instantiates the
// level's template there) and then the template's components take theirs (filling the level's
// pools). Every later frame is a frame of play, template instantiations included.
//
// Environment:
//   SANDART_STAGE_FRAMES=FILE   the frame times of every stage as JSON (over all levels, and
//                               per level as "<level>/<stage>"), for tools/bench/stage_chart.py
//   SANDART_STAGE_LOG=FILE      one line per frame: level, frame, stage, microseconds, allocations
//   SANDART_STAGE_LEVELS=1,5,24 the levels to play (default 1-10, 11, 24)
//   SANDART_STAGE_RUNS=N        play them N times; each frame counts with its least time and
//                               its most allocations over the runs (default 1)
//   SANDART_ALLOC_STACKS=FILE   where the allocations of frames of play come from: every distinct
//                               call stack with its count, level and stage, heaviest first
//                               (symbolised with addr2line; build with -g for inlined frames)
//   SANDART_STAGE_PAINT=FILE    a hash of every painted texture's pixels whenever the stage
//                               changes, to check that a change to the painter paints the same
//   SANDART_CALLGRIND=L:A-B     under valgrind --tool=callgrind --instr-atstart=no: measure
//                               only frames A to B of level L, each dumped on its own
//                               ("level L frame F stage"), for exact instruction counts
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <valgrind/callgrind.h>

#include "AllocationCounter.h"
#include "CycleOptions.h"
#include "app/Game.h"
#include "engine/geometry_components/PaintableTexture.h"
#include "engine/physics/BulletArena.h"
#include "engine/ui/Font.h"
#include "game/level/PlayerManager.h"

namespace {

/// Frames after the one that builds a scene that still belong to its load.
constexpr uint64_t kLoadSettleFrames = 2;

struct Stage {
    std::vector<double> us; // frame times
    std::vector<long long> allocations;
    long long glyphs = 0; // rasterised during its frames
};

const char* const kStages[] = {"glass pour and press",
                               "one-big-sand layers",
                               "shatter press",
                               "laser and placing",
                               "cutting",
                               "trophy room",
                               "runner",
                               "scene load"};

const char* StageOf(engine::World& world) {
    switch (world.activeSceneIndex()) {
    case 1:
        return "trophy room";
    case 2:
        return "runner";
    default:
        break;
    }
    const PlayerManager* pm = PlayerManager::instance.GetLive();
    if (!pm) {
        return "glass pour and press";
    }
    if (pm->isCutting) {
        return "cutting";
    }
    if (pm->isOneBigSand) {
        return "one-big-sand layers";
    }
    if (pm->isShattering) {
        return pm->isShattered ? "laser and placing" : "shatter press";
    }
    return "glass pour and press";
}

uint64_t Rasterised() {
    const engine::Font* f = engine::Font::Default();
    return f ? f->rasterisedCount() : 0;
}

/// The frames SANDART_CALLGRIND asks for.
struct CallgrindFrames {
    int level = 0;
    uint64_t first = 1, last = 0;
    bool Has(int l, uint64_t frame) const { return l == level && frame >= first && frame <= last; }
};

CallgrindFrames CallgrindRequest() {
    CallgrindFrames r;
    if (const char* request = std::getenv("SANDART_CALLGRIND")) {
        unsigned long long a = 0, b = 0;
        if (std::sscanf(request, "%d:%llu-%llu", &r.level, &a, &b) == 3) {
            r.first = a;
            r.last = b;
        }
    }
    return r;
}

std::vector<int> LevelsToPlay() {
    std::vector<int> levels;
    if (const char* list = std::getenv("SANDART_STAGE_LEVELS")) {
        for (const char* p = list; *p;) {
            char* end = nullptr;
            const long n = std::strtol(p, &end, 10);
            if (end == p) {
                ++p;
                continue;
            }
            if (n >= 1) {
                levels.push_back(static_cast<int>(n));
            }
            p = end;
        }
    }
    if (levels.empty()) {
        for (int level = 1; level <= 10; ++level) {
            levels.push_back(level);
        }
        levels.push_back(11);
        levels.push_back(24);
    }
    return levels;
}

/// One line per painted texture of the scene: its object's path and a hash of its pixels.
void WritePaint(std::FILE* f, engine::World& world, int level, uint64_t frame, const char* stage) {
    for (engine::SceneObject* root : world.RootObjects()) {
        std::vector<engine::PaintableTexture*> textures;
        root->GetAllInChildren(textures, true);
        for (engine::PaintableTexture* t : textures) {
            engine::Texture* texture = t->texture();
            uint64_t hash = 1469598103934665603ull;
            if (texture) {
                for (const engine::Rgba8& p : texture->pixels()) {
                    uint32_t v;
                    std::memcpy(&v, static_cast<const void*>(&p), 4);
                    hash = (hash ^ v) * 1099511628211ull;
                }
            }
            std::fprintf(f, "level %d frame %llu %s %s %016llx\n", level,
                         static_cast<unsigned long long>(frame), stage, t->object().Path().c_str(),
                         static_cast<unsigned long long>(hash));
        }
    }
}

// ---- where allocations come from ------------------------------------------------------------

/// Distinct call stacks of allocations, kept in a fixed table: the hook runs inside operator
/// new, so it must not allocate.
struct StackEntry {
    bool used = false;
    uint64_t hash = 0;
    long long count = 0;
    int depth = 0;
    int level = 0;
    const char* stage = nullptr;
    std::array<void*, 28> pcs{};
};
constexpr size_t kStackSlots = 1 << 17;
StackEntry gStacks[kStackSlots];
bool gStacksFull = false;
// The slots this frame added to, so that a frame that turns out to be a load takes them back.
constexpr size_t kFrameMarks = 1 << 20;
uint32_t gFrameMarks[kFrameMarks];
size_t gFrameMarkCount = 0;
thread_local bool tInHook = false;
std::thread::id gMainThread;
int gHookLevel = 0;
const char* gHookStage = nullptr;

void RecordStack(std::size_t) {
    if (tInHook || std::this_thread::get_id() != gMainThread) {
        return;
    }
    tInHook = true;
    std::array<void*, 30> raw{};
    const int n = backtrace(raw.data(), static_cast<int>(raw.size()));
    // Leave out this hook and operator new.
    const int skip = std::min(n, 2);
    uint64_t hash = 1469598103934665603ull ^ static_cast<uint64_t>(gHookLevel);
    for (int i = skip; i < n; ++i) {
        hash = (hash ^ reinterpret_cast<uintptr_t>(raw[static_cast<size_t>(i)])) * 1099511628211ull;
    }
    hash = (hash ^ reinterpret_cast<uintptr_t>(gHookStage)) * 1099511628211ull;
    for (size_t probe = 0; probe < kStackSlots; ++probe) {
        const size_t slot = (hash + probe) & (kStackSlots - 1);
        StackEntry& e = gStacks[slot];
        if (e.used && e.hash != hash) {
            continue;
        }
        if (!e.used) {
            e.used = true;
            e.hash = hash;
            e.level = gHookLevel;
            e.stage = gHookStage;
            e.depth = std::min<int>(n - skip, static_cast<int>(e.pcs.size()));
            std::copy_n(raw.begin() + skip, e.depth, e.pcs.begin());
        }
        ++e.count;
        if (gFrameMarkCount < kFrameMarks) {
            gFrameMarks[gFrameMarkCount++] = static_cast<uint32_t>(slot);
        }
        tInHook = false;
        return;
    }
    gStacksFull = true;
    tInHook = false;
}

/// "function at file:line" lines for each return address, through addr2line (inlined frames
/// each on a line of their own).
std::map<void*, std::string> Symbolise(const std::vector<void*>& pcs) {
    std::map<std::string, std::vector<std::pair<void*, uintptr_t>>> byFile;
    for (void* pc : pcs) {
        Dl_info info{};
        if (dladdr(pc, &info) && info.dli_fname) {
            const uintptr_t offset =
                reinterpret_cast<uintptr_t>(pc) - reinterpret_cast<uintptr_t>(info.dli_fbase) - 1;
            byFile[info.dli_fname].push_back({pc, offset});
        }
    }
    std::map<void*, std::string> names;
    for (const auto& [file, list] : byFile) {
        const std::string listFile =
            (std::filesystem::temp_directory_path() / "sandart-stage-bench-addresses.txt").string();
        if (std::FILE* f = std::fopen(listFile.c_str(), "w")) {
            for (const auto& [pc, offset] : list) {
                std::fprintf(f, "0x%lx\n", static_cast<unsigned long>(offset));
            }
            std::fclose(f);
        }
        const std::string command =
            "addr2line -f -C -i -p -a -e '" + file + "' < '" + listFile + "'";
        std::FILE* p = popen(command.c_str(), "r");
        if (!p) {
            continue;
        }
        // Each address starts a block with "0x...: function at file:line"; inlined frames
        // follow as " (inlined by) ...".
        std::string all;
        char line[4096];
        while (std::fgets(line, sizeof line, p)) {
            all += line;
        }
        pclose(p);
        size_t index = 0;
        size_t at = 0;
        std::string block;
        auto flush = [&] {
            if (!block.empty() && index > 0 && index <= list.size()) {
                names[list[index - 1].first] = block;
            }
            block.clear();
        };
        while (at < all.size()) {
            size_t end = all.find('\n', at);
            if (end == std::string::npos) {
                end = all.size();
            }
            std::string l = all.substr(at, end - at);
            at = end + 1;
            if (l.rfind("0x", 0) == 0) {
                flush();
                ++index;
                const size_t colon = l.find(": ");
                l = colon == std::string::npos ? l : l.substr(colon + 2);
            }
            // Keep only the file's last two path parts.
            const size_t atFile = l.rfind(" at ");
            if (atFile != std::string::npos) {
                std::string path = l.substr(atFile + 4);
                const size_t slash = path.rfind('/');
                const size_t slash2 = slash == std::string::npos || slash == 0
                                          ? std::string::npos
                                          : path.rfind('/', slash - 1);
                if (slash2 != std::string::npos) {
                    path = path.substr(slash2 + 1);
                }
                l = l.substr(0, atFile) + " at " + path;
            }
            block += "    " + l + "\n";
        }
        flush();
    }
    return names;
}

void WriteStacks(const char* out) {
    std::vector<const StackEntry*> used;
    for (const StackEntry& e : gStacks) {
        if (e.count > 0) {
            used.push_back(&e);
        }
    }
    std::sort(used.begin(), used.end(),
              [](const StackEntry* a, const StackEntry* b) { return a->count > b->count; });
    std::vector<void*> pcs;
    for (const StackEntry* e : used) {
        pcs.insert(pcs.end(), e->pcs.begin(), e->pcs.begin() + e->depth);
    }
    std::sort(pcs.begin(), pcs.end());
    pcs.erase(std::unique(pcs.begin(), pcs.end()), pcs.end());
    const std::map<void*, std::string> names = Symbolise(pcs);
    std::FILE* f = std::fopen(out, "w");
    if (!f) {
        return;
    }
    long long total = 0;
    for (const StackEntry* e : used) {
        total += e->count;
    }
    std::fprintf(f, "%lld allocations in frames of play, %zu distinct stacks%s\n\n", total,
                 used.size(), gStacksFull ? " (table full: some left out)" : "");
    // First a summary: the places in our own code (file:line, innermost first, the standard
    // library's frames left out) with the allocations made under them, over all levels.
    std::map<std::string, std::pair<long long, std::map<std::string, long long>>> places;
    for (const StackEntry* e : used) {
        std::string key;
        int kept = 0;
        for (int i = 0; i < e->depth && kept < 7; ++i) {
            const auto it = names.find(e->pcs[static_cast<size_t>(i)]);
            if (it == names.end()) {
                continue;
            }
            size_t at = 0;
            const std::string& block = it->second;
            while (at < block.size() && kept < 7) {
                size_t end = block.find('\n', at);
                end = end == std::string::npos ? block.size() : end;
                const std::string line = block.substr(at, end - at);
                at = end + 1;
                const size_t file = line.rfind(" at ");
                if (file == std::string::npos) {
                    continue;
                }
                std::string where = line.substr(file + 4);
                if (where.rfind("bits/", 0) == 0 || where.rfind("12/", 0) == 0 ||
                    where.rfind("??", 0) == 0 || where.rfind("ext/", 0) == 0) {
                    continue;
                }
                const size_t space = where.find(' ');
                if (space != std::string::npos) {
                    where.resize(space);
                }
                key += (kept ? " < " : "") + where;
                ++kept;
            }
        }
        auto& [count, byStage] = places[key];
        count += e->count;
        byStage[std::to_string(e->level) + " " + e->stage] += e->count;
    }
    std::vector<std::pair<long long, std::string>> order;
    for (const auto& [key, value] : places) {
        order.push_back({value.first, key});
    }
    std::sort(order.rbegin(), order.rend());
    for (const auto& [count, key] : order) {
        std::fprintf(f, "%8lld  %s\n", count, key.c_str());
        std::string where;
        for (const auto& [stage, n] : places[key].second) {
            where += (where.empty() ? "" : ", ") + stage + ": " + std::to_string(n);
        }
        std::fprintf(f, "          (%s)\n", where.c_str());
    }
    std::fprintf(f, "\n---- every stack ----\n\n");
    for (const StackEntry* e : used) {
        std::fprintf(f, "%lld allocations, level %d, %s\n", e->count, e->level, e->stage);
        for (int i = 0; i < e->depth; ++i) {
            const auto it = names.find(e->pcs[static_cast<size_t>(i)]);
            std::fputs(it != names.end() ? it->second.c_str() : "    ?\n", f);
        }
        std::fputs("\n", f);
    }
    std::fclose(f);
}

// ---- the cycles -------------------------------------------------------------------------------

struct Played {
    std::map<std::string, Stage> stages;                      // over all levels
    std::map<std::pair<int, std::string>, Stage> levelStages; // per level
    std::vector<int> levels;
    bool ok = true;
};

/// One frame of play as measured.
struct FrameRecord {
    int level = 0;
    const char* stage = nullptr;
    double us = 0;
    long long allocations = 0;
    long long glyphs = 0;
};

/// How many times every level is played (SANDART_STAGE_RUNS, default 1). The runs are the same
/// frame for frame (fixed step, seeded), so each frame's time is the least it took in any run
/// (what the work costs, without the time other processes took the core from it) and its
/// allocations the most it made in any.
int Runs() {
    const char* runs = std::getenv("SANDART_STAGE_RUNS");
    const int n = runs ? std::atoi(runs) : 1;
    return std::clamp(n, 1, 50);
}

/// Plays a cycle from every level once into `frames`; the first run also writes what the
/// environment asks for. False when a cycle did not finish.
bool PlayOnce(const std::vector<int>& levels, bool first, std::vector<FrameRecord>& frames) {
    const char* stacksOut = first ? std::getenv("SANDART_ALLOC_STACKS") : nullptr;
    std::FILE* log = nullptr;
    std::FILE* paint = nullptr;
    if (const char* path = first ? std::getenv("SANDART_STAGE_PAINT") : nullptr) {
        paint = std::fopen(path, "w");
    }
    if (const char* path = first ? std::getenv("SANDART_STAGE_LOG") : nullptr) {
        log = std::fopen(path, "w");
    }
    if (stacksOut) {
        gMainThread = std::this_thread::get_id();
        void* warm[4];
        backtrace(warm, 4); // loads the unwinder before any hook runs
    }
    const CallgrindFrames callgrind = first ? CallgrindRequest() : CallgrindFrames{};
    bool ok = true;
    for (const int level : levels) {
        app::Options options = bench::CycleOptions(level, "stage");
        app::Game game(options);
        if (game.Start() != 0) {
            ok = false;
            break;
        }
        engine::World& world = game.world();
        uint64_t loads = world.sceneLoadCount();
        uint64_t loadFrame = world.time.frameCount(); // the first scene was built before frame 1
        const char* lastStage = "";
        while (!game.quitRequested() && world.time.frameCount() < 40000) {
            const char* stage = StageOf(world);
            if (paint && std::strcmp(stage, lastStage) != 0) {
                WritePaint(paint, world, level, world.time.frameCount(), stage);
            }
            lastStage = stage;
            const bool settling = world.time.frameCount() - loadFrame < kLoadSettleFrames;
            const uint64_t glyphs = Rasterised();
            if (stacksOut && !settling) {
                gHookLevel = level;
                gHookStage = stage;
                bench::gAllocationHook = RecordStack;
            }
            const long long allocations = bench::Allocations();
            const bool probed = callgrind.Has(level, world.time.frameCount() + 1);
            if (probed) {
                CALLGRIND_START_INSTRUMENTATION;
                CALLGRIND_ZERO_STATS;
            }
            const auto start = std::chrono::steady_clock::now();
            game.Frame(app::Game::kHeadlessFrameSeconds);
            if (probed) {
                const std::string dump = "level " + std::to_string(level) + " frame " +
                                         std::to_string(world.time.frameCount()) + " " + stage;
                CALLGRIND_DUMP_STATS_AT(dump.c_str());
                CALLGRIND_STOP_INSTRUMENTATION;
            }
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count();
            const long long spent = bench::Allocations() - allocations;
            const bool built = world.sceneLoadCount() != loads;
            if (built) {
                loads = world.sceneLoadCount();
                loadFrame = world.time.frameCount();
            }
            if (bench::gAllocationHook && built) {
                // This frame was a load after all: its allocations are not play's.
                for (size_t i = 0; i < gFrameMarkCount; ++i) {
                    --gStacks[gFrameMarks[i]].count;
                }
            }
            gFrameMarkCount = 0;
            bench::gAllocationHook = nullptr;
            const char* name = built || settling ? "scene load" : stage;
            frames.push_back(
                {level, name, us, spent, static_cast<long long>(Rasterised() - glyphs)});
            if (log) {
                std::fprintf(log, "%d %llu %s|%.1f %lld\n", level,
                             static_cast<unsigned long long>(world.time.frameCount()), name, us,
                             spent);
            }
        }
        ok = ok && game.quitRequested();
        std::filesystem::remove_all(options.dataDir);
        if (!ok) {
            break;
        }
    }
    if (log) {
        std::fclose(log);
    }
    if (paint) {
        std::fclose(paint);
    }
    if (stacksOut) {
        WriteStacks(stacksOut);
    }
    return ok;
}

/// Frame times of every stage as JSON: over all levels, and per level as "<level>/<stage>".
void WriteFrames(const char* out, const Played& played) {
    std::FILE* f = std::fopen(out, "w");
    if (!f) {
        return;
    }
    std::fprintf(f, "{\n");
    bool first = true;
    auto write = [&](const std::string& name, const Stage& s) {
        std::fprintf(f, "%s  \"%s\": [", first ? "" : ",\n", name.c_str());
        for (size_t i = 0; i < s.us.size(); ++i) {
            std::fprintf(f, "%s%.2f", i ? "," : "", s.us[i]);
        }
        std::fprintf(f, "]");
        first = false;
    };
    for (const auto& [name, s] : played.stages) {
        write(name, s);
    }
    for (const auto& [key, s] : played.levelStages) {
        write(std::to_string(key.first) + "/" + key.second, s);
    }
    std::fprintf(f, "\n}\n");
    std::fclose(f);
}

/// Plays every level (Runs() times), the first time it is asked for.
Played& Play() {
    static Played played;
    static bool done = false;
    if (done) {
        return played;
    }
    done = true;
    played.levels = LevelsToPlay();
    std::vector<FrameRecord> frames;
    played.ok = PlayOnce(played.levels, true, frames);
    for (int run = 1; run < Runs() && played.ok; ++run) {
        std::vector<FrameRecord> again;
        played.ok = PlayOnce(played.levels, false, again);
        if (again.size() != frames.size()) {
            std::fprintf(stderr, "stage_bench: run %d played %zu frames, the first %zu\n", run + 1,
                         again.size(), frames.size());
            played.ok = false;
            break;
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            frames[i].us = std::min(frames[i].us, again[i].us);
            frames[i].allocations = std::max(frames[i].allocations, again[i].allocations);
        }
    }
    for (const FrameRecord& r : frames) {
        for (Stage* s : {&played.stages[r.stage], &played.levelStages[{r.level, r.stage}]}) {
            s->us.push_back(r.us);
            s->allocations.push_back(r.allocations);
            s->glyphs += r.glyphs;
        }
    }
    if (const char* out = std::getenv("SANDART_STAGE_FRAMES"); out && played.ok) {
        WriteFrames(out, played);
    }
    // Bullet's memory comes from its arena, whose chunks come from operator new and are counted
    // with the frame that takes them: what the arena holds tells how the first chunk is sized.
    const engine::BulletMemory m = engine::BulletMemoryInUse();
    std::fprintf(stderr,
                 "stage_bench: Bullet's arena: %zu KiB in chunks, %zu KiB carved, peak in use "
                 "%zu KiB, %llu requests, %llu taken from the heap\n",
                 m.chunkBytes >> 10, m.carvedBytes >> 10, m.peakInUseBytes >> 10,
                 static_cast<unsigned long long>(m.requests),
                 static_cast<unsigned long long>(m.heapTakes));
    return played;
}

template <class T> double Percentile(std::vector<T> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const auto k = static_cast<size_t>(p * static_cast<double>(v.size()) + 0.999999);
    return static_cast<double>(v[std::clamp<size_t>(k, 1, v.size()) - 1]);
}

void Report(benchmark::State& state, const Stage& s) {
    state.counters["frames"] = static_cast<double>(s.us.size());
    state.counters["p50_us"] = Percentile(s.us, 0.5);
    state.counters["p99_us"] = Percentile(s.us, 0.99);
    state.counters["max_us"] = Percentile(s.us, 1.0);
    state.counters["p50_allocs"] = Percentile(s.allocations, 0.5);
    state.counters["p99_allocs"] = Percentile(s.allocations, 0.99);
    state.counters["max_allocs"] = Percentile(s.allocations, 1.0);
    state.counters["glyphs_rasterised"] = static_cast<double>(s.glyphs);
}

void BM_Stage(benchmark::State& state, const char* name) {
    Played& played = Play();
    for (auto _ : state) {
    }
    if (!played.ok) {
        state.SkipWithError("a cycle did not finish");
        return;
    }
    Report(state, played.stages[name]);
}

void BM_LevelStage(benchmark::State& state, int level, const char* name) {
    Played& played = Play();
    for (auto _ : state) {
    }
    if (!played.ok) {
        state.SkipWithError("a cycle did not finish");
        return;
    }
    const auto it = played.levelStages.find({level, name});
    if (it == played.levelStages.end()) {
        state.SkipWithError("this level has no such stage");
        return;
    }
    Report(state, it->second);
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const char* name : kStages) {
        benchmark::RegisterBenchmark((std::string("BM_Stage/") + name).c_str(), BM_Stage, name)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    // One row per level and stage that level has; which stages a level has is only known
    // once its cycle is played, so the rows are registered for every stage and the missing
    // ones filtered out by name (--benchmark_filter) or skipped.
    for (const int level : LevelsToPlay()) {
        for (const char* name : kStages) {
            benchmark::RegisterBenchmark(
                ("BM_LevelStage/" + std::to_string(level) + "/" + name).c_str(), BM_LevelStage,
                level, name)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
