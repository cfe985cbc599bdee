// What a level's ride costs against the physics it is made of.
//
// BM_RideAgainstBareBullet: each level of the game's level table ridden
// headless by the --autoplay driver through the real loop, from the start to
// its outcome, against its own physics world replayed on Bullet alone. The
// ride is run twice: once recording every step's world (PhysicsWorld::record:
// objects, poses, velocities, forces, settings, joints), once timed without
// recording; the recording is then replayed step by step on BulletBaseline
// with the same settings and timed. Both in processor time, in this process,
// in turn; the best of three of each. Reports, per level, the ratio of the
// ride to its replay and game seconds per processor second, and the ratio
// of the ride after its first frame (the start, scene load included, taken
// off) to the whole replay.
//
// BM_LongLevelCostPerGameSecond: a generated level of ten sections against
// one of one section, the same section repeated (level 1's road, props and
// scenery), each ridden to its end line. Cost per game second of the ride
// (a second after the start tap to the end line), long over short, and the
// same for the two worlds replayed on bare Bullet. The pizzas and the adding
// gates lie beside the road, out of reach, so both rides carry no tower and
// the figure shows what the size of the level costs, not the size of the
// tower. With argument 0 only the first section has the props that move all
// the time (the moving block, the fist), so both levels have as much moving;
// with 1 every section has them, and the long level moves ten times as much.
#include "RideRunner.h"
#include "baselines/BulletBaseline.h"

#include "platform/physics/PhysicsRecording.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path benchRoot(const char* name)
{
    const fs::path folder =
        fs::temp_directory_path() / ("crust-bench-" + std::string(name) + "-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

double replaySeconds(const engine::PhysicsRecording& recording, std::size_t& triggerEvents)
{
    const double from = bench::RideRunner::cpuSeconds();
    bench::BulletBaseline bullet;
    bullet.beginReplay(recording);
    for (std::size_t i = 0; i < recording.steps.size(); ++i)
        bullet.replayStep(recording, i);
    triggerEvents = bullet.triggerEvents();
    return bench::RideRunner::cpuSeconds() - from;
}

void BM_RideAgainstBareBullet(benchmark::State& state)
{
    const std::vector<std::string> levels = bench::RideRunner::shippedLevels();
    if (levels.empty()) {
        state.SkipWithError("the level table lists no level");
        return;
    }
    bench::RideRunner runner(benchRoot("ride"));
    double worstRatio = 0.0;
    for (auto _ : state) {
        for (std::size_t level = 0; level < levels.size(); ++level) {
            engine::PhysicsRecording recording;
            const bench::RideRunner::Figures recorded = runner.ride(levels[level], &recording);
            double ride = 1e30;
            double steady = 1e30;
            double replay = 1e30;
            bench::RideRunner::Figures timed;
            std::size_t triggerEvents = 0;
            for (int round = 0; round < 3; ++round) {
                timed = runner.ride(levels[level]);
                ride = std::min(ride, timed.cpuSeconds);
                steady = std::min(steady, timed.cpuSeconds - timed.startCpuSeconds);
                replay = std::min(replay, replaySeconds(recording, triggerEvents));
            }
            if (timed.exitCode != 0 || !(timed.won || timed.failed) || recorded.physicsSteps != timed.physicsSteps) {
                state.SkipWithError(("level " + levels[level] + " did not play the same way twice").c_str());
                return;
            }
            const std::string name = "L" + std::to_string(level + 1) + "_";
            const double ratio = ride / replay;
            worstRatio = std::max(worstRatio, ratio);
            state.counters[name + "ratio_vs_bullet"] = ratio;
            state.counters[name + "game_s_per_cpu_s"] = timed.gameSeconds / ride;
            state.counters[name + "steady_ratio_vs_bullet"] = steady / replay;
            state.counters[name + "steps"] = static_cast<double>(recording.steps.size());
            state.counters[name + "won"] = timed.won ? 1.0 : 0.0;
            std::printf("%-28s %s  %5.1f game s  %5lld steps  ride %6.1f ms  bare Bullet %6.1f ms  ratio %.2f  "
                        "%.0f game s per cpu s  after the first frame %.2f  %zu trigger events replayed\n",
                        levels[level].c_str(), timed.won ? "won " : "lost", timed.gameSeconds,
                        static_cast<long long>(recording.steps.size()), ride * 1e3, replay * 1e3, ratio,
                        timed.gameSeconds / ride, steady / replay, triggerEvents);
        }
    }
    state.counters["worst_ratio_vs_bullet"] = worstRatio;
}

// Level 1's section, z 0 to 300 of the track: where things stand across the
// road (x) and along it (z).
struct Placed {
    const char* templatePath;
    float x;
    float z;
    const char* extra; // overrides, or ""
};
// The props that move all the time.
const Placed sectionMovers[] = {
    {"Prefabs/prop/flyFist", -1.5f, 72, ""},
    {"Prefabs/prop/sweeper", -1.6f, 176, ""},
};
const Placed sectionProps[] = {
    {"Prefabs/prop/roadBlock", -1.6f, 44, ""},
    {"Prefabs/prop/speedUpRoad", 1.5f, 60,
     "<override component=\"SpeedUpRoad\" mMultiple=\"1.5\" mMultipleDampTime=\"2\"/>"},
    {"Prefabs/prop/gateRemove", 1.5f, 96, ""},
    {"Prefabs/prop/brakeRoad", 1.5f, 110, ""},
    {"Prefabs/prop/roadBlock", -1.6f, 190, ""},
    {"Prefabs/prop/roadBlock", 1.6f, 218, ""},
    {"Prefabs/prop/gateRemove", 1.5f, 236, "<override component=\"ChangePizzaNumber\" mChangeNumber=\"-3\"/>"},
    {"Prefabs/prop/speedUpRoad", 0.0f, 270, ""},
};
// Beside the road (the borders stand at x -3.5 and 3.5): out of reach.
const Placed sectionOutOfReach[] = {
    {"Prefabs/prop/pisa", -7.0f, 12, ""},     {"Prefabs/prop/pisa", 7.0f, 18, ""},
    {"Prefabs/prop/pisa", 7.0f, 48, ""},      {"Prefabs/prop/pisa", 7.0f, 66, ""},
    {"Prefabs/prop/pisa", -7.0f, 106, ""},    {"Prefabs/prop/pisa", -7.0f, 116, ""},
    {"Prefabs/prop/pisa", -7.0f, 126, ""},    {"Prefabs/prop/pisa", 7.0f, 170, ""},
    {"Prefabs/prop/pisa", 7.0f, 184, ""},     {"Prefabs/prop/pisa", -7.0f, 220, ""},
    {"Prefabs/prop/pisa", 7.0f, 280, ""},     {"Prefabs/prop/gateAdd", -8.0f, 96, ""},
    {"Prefabs/prop/gateAdd", -8.0f, 236, ""},
};
constexpr float sectionLength = 300.0f;
constexpr int roadDownPiece = 13; // the piece at z 135

// A level of `sections` copies of the section (the moving props in the
// first only, unless `moversEverywhere`), then the delivery square and its
// nine tables, as level 1 lays them out.
std::string generatedLevel(int sections, bool moversEverywhere)
{
    const float length = sectionLength * static_cast<float>(sections);
    std::ostringstream out;
    std::string tables;
    for (int t = 1; t <= 9; ++t)
        tables += std::string(t > 1 ? "; " : "") + "level/finale/tables/table" + std::to_string(t);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<template>\n  <object name=\"level\">\n"
        << "    <component type=\"Level\" mResultTableLs=\"" << tables << "\" mEndFollowPoint=\"level/finale/follow\""
        << " mMoveDir=\"0 0 1\" mSpeed=\"8\" mDriftEndTf=\"level/finale/driftEnd\" mStopMoveCap=\"5\""
        << " mBeginDropCap=\"5\" mBeginTableUpCap=\"15\" mDirectorShowPizzaCount=\"2\" mDirectorShowPizzaTime=\"1.5\""
        << " mReBirthParent=\"level/rebirth\"/>\n";
    out << "    <object name=\"ground\" position=\"0 -14 " << length / 2 << "\" scale=\"500 1 " << length + 400
        << "\">\n      <component type=\"MeshRenderer\" mesh=\"plane\" color=\"0.55 0.76 0.45 1\"/>\n    </object>\n";
    int names = 0;
    const auto place = [&](const char* path, float x, float y, float z, const char* extra) {
        out << "      <instance template=\"" << path << "\" name=\"item" << ++names << "\" position=\"" << x << " " << y
            << " " << z << "\">" << extra << "</instance>\n";
    };
    out << "    <object name=\"track\">\n";
    place("Prefabs/track/road", 0, 0, -5, "");
    for (int s = 0; s < sections; ++s) {
        const float base = sectionLength * static_cast<float>(s);
        for (int piece = 0; piece < 30; ++piece) {
            const float z = base + 5.0f + 10.0f * static_cast<float>(piece);
            place(piece == roadDownPiece ? "Prefabs/prop/roadDown" : "Prefabs/track/road", 0, 0, z, "");
        }
        for (const Placed& p : sectionProps)
            place(p.templatePath, p.x, 0, base + p.z, p.extra);
        if (s == 0 || moversEverywhere) {
            for (const Placed& p : sectionMovers)
                place(p.templatePath, p.x, 0, base + p.z, p.extra);
        }
        for (const Placed& p : sectionOutOfReach)
            place(p.templatePath, p.x, p.templatePath == std::string("Prefabs/prop/pisa") ? 0.75f : 0.0f, base + p.z,
                  p.extra);
        for (int tree = 0; tree < 12; ++tree)
            place("Prefabs/track/tree", tree % 2 ? 14.0f : -16.0f, -14, base + 12.0f + 25.0f * static_cast<float>(tree),
                  "");
    }
    for (int piece = 0; piece < 10; ++piece)
        place("Prefabs/track/plaza", 0, 0, length + 5.0f + 10.0f * static_cast<float>(piece), "");
    out << "      <instance template=\"Prefabs/track/border\" name=\"borderLeft\" position=\"-3.5 0.5 "
        << (length - 10.0f) / 2 << "\" scale=\"1 3 " << length + 10.0f << "\"/>\n"
        << "      <instance template=\"Prefabs/track/border\" name=\"borderRight\" position=\"3.5 0.5 "
        << (length - 10.0f) / 2 << "\" scale=\"1 3 " << length + 10.0f << "\"/>\n"
        << "      <instance template=\"Prefabs/track/border\" name=\"borderBack\" position=\"0 0.5 -10.5\""
        << " scale=\"8 3 1\"/>\n"
        << "      <instance template=\"Prefabs/track/endLine\" name=\"endLine\" position=\"0 0 " << length << "\"/>\n"
        << "    </object>\n";
    out << "    <object name=\"rebirth\">\n";
    for (int s = 0; s < sections; ++s)
        out << "      <object name=\"point" << s << "\" position=\"0 0 " << sectionLength * static_cast<float>(s)
            << "\"/>\n";
    out << "    </object>\n    <object name=\"finale\">\n"
        << "      <object name=\"follow\" position=\"0 0 " << length - 4 << "\"/>\n"
        << "      <object name=\"driftEnd\" position=\"-4 0 " << length + 16
        << "\"/>\n      <object name=\"tables\">\n";
    for (int t = 0; t < 9; ++t)
        out << "        <instance template=\"Prefabs/table/resultTable\" name=\"table" << t + 1 << "\" position=\"0 -5 "
            << length + 35.0f + 6.0f * static_cast<float>(t) << "\"/>\n";
    out << "      </object>\n    </object>\n  </object>\n</template>\n";
    return out.str();
}

void BM_LongLevelCostPerGameSecond(benchmark::State& state)
{
    const bool moversEverywhere = state.range(0) != 0;
    const fs::path root = benchRoot(moversEverywhere ? "long-moving" : "long");
    fs::create_directories(root / "Prefabs" / "level");
    std::ofstream(root / "Prefabs" / "level" / "generated1.template") << generatedLevel(1, moversEverywhere);
    std::ofstream(root / "Prefabs" / "level" / "generated10.template") << generatedLevel(10, moversEverywhere);
    bench::RideRunner runner(root);
    double shortCost = 1e30;
    double longCost = 1e30;
    double shortWhole = 1e30;
    double longWhole = 1e30;
    double shortBullet = 1e30;
    double longBullet = 1e30;
    bench::RideRunner::Figures shortRide, longRide;
    for (auto _ : state) {
        engine::PhysicsRecording shortRecording;
        engine::PhysicsRecording longRecording;
        runner.ride("Prefabs/level/generated1", &shortRecording);
        runner.ride("Prefabs/level/generated10", &longRecording);
        for (int round = 0; round < 3; ++round) {
            shortRide = runner.ride("Prefabs/level/generated1");
            longRide = runner.ride("Prefabs/level/generated10");
            if (shortRide.ridingGameSeconds <= 0.0 || longRide.ridingGameSeconds <= 0.0) {
                state.SkipWithError("a generated level did not reach its end line");
                return;
            }
            shortCost = std::min(shortCost, shortRide.ridingCpuSeconds / shortRide.ridingGameSeconds);
            longCost = std::min(longCost, longRide.ridingCpuSeconds / longRide.ridingGameSeconds);
            shortWhole = std::min(shortWhole, shortRide.cpuSeconds / shortRide.gameSeconds);
            longWhole = std::min(longWhole, longRide.cpuSeconds / longRide.gameSeconds);
            std::size_t events = 0;
            shortBullet = std::min(shortBullet, replaySeconds(shortRecording, events) / shortRide.gameSeconds);
            longBullet = std::min(longBullet, replaySeconds(longRecording, events) / longRide.gameSeconds);
        }
    }
    state.counters["short_ride_game_s"] = shortRide.ridingGameSeconds;
    state.counters["long_ride_game_s"] = longRide.ridingGameSeconds;
    state.counters["short_ms_per_game_s"] = shortCost * 1e3;
    state.counters["long_ms_per_game_s"] = longCost * 1e3;
    state.counters["long_over_short"] = longCost / shortCost;
    // The whole runs (start to outcome), and their worlds on bare Bullet.
    state.counters["whole_long_over_short"] = longWhole / shortWhole;
    state.counters["bullet_long_over_short"] = longBullet / shortBullet;
    state.counters["short_ratio_vs_bullet"] = shortWhole / shortBullet;
    state.counters["long_ratio_vs_bullet"] = longWhole / longBullet;
}

} // namespace

BENCHMARK(BM_RideAgainstBareBullet)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLevelCostPerGameSecond)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
