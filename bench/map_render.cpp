// Rendering the city map: full renders (RedrawMap) of the 300 000-object synthetic map at
// 1280 x 800 at the whole-extent fit and at Scale 25, 100, 300 and 600 with the 3D view on, each
// with the plain and with the smooth back end; a one-step ScrollMap of 50 pixels; FindObjectsAt
// at random points; a FlyTo across the city (frames shown and milliseconds per frame), started
// with either back end (the flight itself draws plain).
//
// Usage: bench_map_render [OBJECTS [RUNS [ONLY]]]   (defaults: 300 000 objects, 15 runs per figure;
// ONLY limits the run to the figures whose names contain it, for profiling)
//
// The map control gets the settings the guide's main window gives it (thin-line threshold 1.01
// pixels, labels on above Scale 150 with the font growing with the scale, grey background,
// LockScrollOutMap). Renders draw on every core (cores_used), so the figures are medians of wall
// time; each is measured beside the same render on one core (*_1core_ms), the two alternating
// run by run so that both see the same load of a shared machine. The CPU time of the rendering
// thread and of the whole process are printed beside each figure. The control is never shown,
// so a repaint costs nothing and a FlyTo frame costs its render.

#include "BenchSupport.h"
#include "SyntheticMap.h"

#include "Kartoid.h"
#include "XemIcon.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

double cpuMs(clockid_t clock = CLOCK_THREAD_CPUTIME_ID)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Samples {
    std::vector<double> wall, cpu, process;
    template <typename F>
    void time(F &&step)
    {
        const double w = bench::nowMs(), c = cpuMs(), p = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        step();
        cpu.push_back(cpuMs() - c);
        process.push_back(cpuMs(CLOCK_PROCESS_CPUTIME_ID) - p);
        wall.push_back(bench::nowMs() - w);
    }
    double median() const { return bench::median(wall); }
    double cpuMedian() const { return bench::median(cpu); }
    double processMedian() const { return bench::median(process); }
    double wallMedian() const { return bench::median(wall); }
};

void guideSettings(TKartoid &map)
{
    TXemMapOptions &o = map.Options();
    map.setBackgroundColor(kClBtnShadow);
    o.setmpLineWidthMin(1.01f);
    o.setLockScrollOutMap(true);
    o.setMinScaleAddress(150);
    o.setmpNumberDom(true);
    o.setmpNumberDomFill(false);
    o.setmpNumberDomBorder(false);
    o.setmpNumberDomBorderColor(0x0000FF);
    o.setView3D(true);
    o.setView3DAngle(45);
    o.setAntiAliasing(xemSmoothingModeAntiAlias);
}

// Puts the view at `scale` (0: the whole extent) around the map's middle with the chosen back end.
void setView(TKartoid &map, double scale, bool smooth)
{
    map.LockPaint();
    map.Options().setUseGDIPlus(smooth);
    const TXemMapExtent e = map.MapExtent();
    map.ShowRect(e.MinX, e.MinY, e.MaxX, e.MaxY);
    if (scale > 0) {
        map.Options().setmpNumberDomSizeFont(int(std::lround(scale * 10 / 100)));
        map.CentreAt(scale, (e.MinY + e.MaxY) / 2, (e.MinX + e.MaxX) / 2);
    }
    map.UnlockPaint();
}

} // namespace

int main(int argc, char **argv)
{
    const int objects = argc > 1 ? std::max(1, std::atoi(argv[1])) : bench::kDefaultSyntheticObjects;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    const QByteArray only = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    auto wanted = [&only](const char *name) { return only.isEmpty() || QByteArray(name).contains(only); };

    bench::offscreenByDefault();
    QApplication app(argc, argv);

    double t0 = bench::nowMs();
    const QByteArray stream = bench::buildSyntheticMapStream(objects, 1);
    TKartoid map;
    map.LockPaint();
    map.resize(1280, 800);
    map.setUseIndex(true);
    guideSettings(map);
    map.LoadFromStream(stream, false, 0);
    std::printf("map: %d objects, built and loaded in %.0f ms\n", map.ObjectCount(), bench::nowMs() - t0);
    map.UnlockPaint();

    struct Figure {
        const char *name;
        double value;
        const char *unit;
    };
    std::vector<Figure> figures;

    // ---- Full renders --------------------------------------------------------------------------
    const int cores = map.RenderThreads();
    figures.push_back({"cores_used", double(cores), "cores"});
    static std::vector<std::string> names; // the figures keep pointers into it
    names.reserve(64);
    auto named = [](const std::string &name) { return names.emplace_back(name).c_str(); };
    const struct {
        const char *name;
        double scale;
    } views[] = {{"fit", 0}, {"s25", 25}, {"s100", 100}, {"s300", 300}, {"s600", 600}};
    for (const auto &v : views) {
        for (const bool smooth : {false, true}) {
            const std::string name = std::string("render_") + v.name + (smooth ? "_smooth" : "_plain");
            if (!wanted((name + "_ms").c_str()))
                continue;
            setView(map, v.scale, smooth);
            map.RedrawMap(); // warm-up: fonts, glyphs, icons
            map.setRenderThreads(1);
            map.RedrawMap();
            Samples all, one;
            int used = 0;
            for (int i = 0; i < runs; ++i) {
                map.setRenderThreads(cores);
                all.time([&] { map.RedrawMap(); });
                used = std::max(used, map.LastRenderThreads());
                map.setRenderThreads(1);
                one.time([&] { map.RedrawMap(); });
            }
            map.setRenderThreads(cores);
            std::printf("%-26s wall %7.2f ms, cpu %7.2f + %7.2f ms (1 core: wall %7.2f, cpu %7.2f)  bands %d  scale %.2f\n",
                        (name + "_ms").c_str(), all.median(), all.cpuMedian(), all.processMedian() - all.cpuMedian(),
                        one.median(), one.cpuMedian(), used, map.Scale());
            figures.push_back({named(name + "_ms"), all.median(), "ms"});
            figures.push_back({named(name + "_1core_ms"), one.median(), "ms"});
        }
    }

    // ---- Scroll step ---------------------------------------------------------------------------
    if (wanted("scroll_step_ms")) {
        setView(map, 100, false);
        Samples s;
        for (int i = 0; i < runs * 4; ++i)
            s.time([&] { map.ScrollMap(i % 2 ? 0 : 2, 50, 50); }); // right, then back left
        std::printf("%-26s cpu %8.2f ms  wall %8.2f ms\n", "scroll_step_ms", s.cpuMedian(), s.wallMedian());
        figures.push_back({"scroll_step_ms", s.median(), "ms"});
    }

    // ---- Picking -------------------------------------------------------------------------------
    if (wanted("find_objects_at_ms")) {
        setView(map, 100, false);
        std::mt19937 rnd(7);
        std::uniform_real_distribution<float> ux(map.XWind(), map.XWind() + map.ViewWidth());
        std::uniform_real_distribution<float> uy(map.YWind(), map.YWind() + map.ViewHeight());
        Samples s;
        int found = 0;
        for (int i = 0; i < 400; ++i) {
            const float x = ux(rnd), y = uy(rnd);
            s.time([&] { found += map.FindObjectsAt(x, y) ? 1 : 0; });
        }
        std::printf("%-26s cpu %8.4f ms  wall %8.4f ms  (%d of 400 points hit something)\n", "find_objects_at_ms",
                    s.cpuMedian(), s.wallMedian(), found);
        figures.push_back({"find_objects_at_ms", s.median(), "ms"});
    }

    // ---- Flight across the city ----------------------------------------------------------------
    // Started with either back end; the flight itself draws with the plain one.
    for (const bool smooth : {false, true}) {
        const std::string name = smooth ? "flyto_smooth" : "flyto";
        if (!wanted(name.c_str()) || (!smooth && !only.isEmpty() && only.contains("smooth")))
            continue;
        auto fly = [&](int threads) {
            map.setRenderThreads(threads);
            setView(map, 100, smooth);
            const TXemMapExtent e = map.MapExtent();
            map.CentreAt(100, e.MinY + (e.MaxY - e.MinY) * 0.1f, e.MinX + (e.MaxX - e.MinX) * 0.1f);
            const double w = bench::nowMs(), c = cpuMs();
            map.FlyTo(60, 100, e.MinY + (e.MaxY - e.MinY) * 0.9f, e.MinX + (e.MaxX - e.MinX) * 0.9f);
            const double cpu = cpuMs() - c, wall = bench::nowMs() - w;
            const int frames = std::max(1, map.FlyFrames());
            std::printf("%s on %d thread(s): %d frames, wall %.0f ms, cpu %.0f ms\n", name.c_str(), threads, frames, wall,
                        cpu);
            return std::make_pair(frames, wall / frames);
        };
        std::vector<double> all, one;
        int frames = 0;
        for (int i = 0; i < 3; ++i) {
            const auto a = fly(cores);
            frames = a.first;
            all.push_back(a.second);
            one.push_back(fly(1).second);
        }
        map.setRenderThreads(cores);
        if (!smooth)
            figures.push_back({"flyto_frames", double(frames), "frames"});
        figures.push_back({named(name + "_ms_per_frame"), bench::median(all), "ms"});
        figures.push_back({named(name + "_1core_ms_per_frame"), bench::median(one), "ms"});
    }

    std::printf("\n");
    for (const Figure &f : figures)
        bench::headline(f.name, f.value, f.unit);
    return 0;
}
