// Loading the city map at start-up: reading the stored blob into the model (inflate, parse,
// bounds, index) against a bare raw inflate of the same blob, the memory the loaded model and its
// index hold, and the cost of one grid query for a screen-sized view.
//
// Usage: bench_map_load [OBJECTS [RUNS]]   (defaults: 300 000 objects, 7 runs per figure)
//
// The map is read into a MapModel, the map engine's part without widgets: this program links no
// widget library and runs with a plain GUI application (text bounds need font metrics).
//
// Memory is measured as resident set growth (/proc/self/statm) across the load of a fresh
// model. So that the load cannot reuse heap pages freed earlier in the process (which would
// hide its growth), the synthetic blob is built in a child process before anything else and
// handed over through a pipe; the fonts that text bounds need are warmed up by a small load
// first. The allocator's own count of bytes in use (mallinfo2) is printed beside it as a check.

#include "BenchSupport.h"
#include "SyntheticMap.h"

#include "MapModel.h"
#include "MapObjects.h"
#include "MapStreamReader.h"
#include "RawDeflate.h"

#include <QGuiApplication>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// CPU time of this thread (user and system, page faults included). The figures are taken in CPU
// time because the machines the benchmarks run on are shared: wall time would count the moments
// the scheduler gave the core to someone else. Wall-time medians are printed beside them.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall and CPU time of repeated runs of one step.
struct Samples {
    std::vector<double> wall, cpu;
    template <typename F>
    void time(F &&step)
    {
        const double w = bench::nowMs(), c = cpuMs();
        step();
        cpu.push_back(cpuMs() - c);
        wall.push_back(bench::nowMs() - w);
    }
    double median() const { return bench::median(cpu); }
    double wallMedian() const { return bench::median(wall); }
};

// Resident bytes of the process.
size_t residentBytes()
{
    std::FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    unsigned long size = 0, resident = 0;
    const int n = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    return n == 2 ? size_t(resident) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

// Bytes the allocator has handed out and not yet got back (small chunks and mapped blocks).
size_t heapInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool readAll(int fd, char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = read(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The deflated synthetic map, built in a child process so that none of the generator's freed
// heap is left in this one. Falls back to building it here when the child cannot be started.
QByteArray blobFromChild(int objects, uint32_t seed)
{
    int fds[2];
    if (pipe(fds) != 0)
        return bench::buildSyntheticMapBlob(objects, seed);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return bench::buildSyntheticMapBlob(objects, seed);
    }
    if (pid == 0) {
        close(fds[0]);
        const QByteArray blob = bench::buildSyntheticMapBlob(objects, seed);
        const uint64_t size = uint64_t(blob.size());
        const bool ok = writeAll(fds[1], reinterpret_cast<const char *>(&size), sizeof(size))
            && writeAll(fds[1], blob.constData(), size_t(size));
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    uint64_t size = 0;
    QByteArray blob;
    if (readAll(fds[0], reinterpret_cast<char *>(&size), sizeof(size))) {
        blob.resize(qsizetype(size));
        if (!readAll(fds[0], blob.data(), size_t(size)))
            blob.clear();
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (blob.isEmpty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return bench::buildSyntheticMapBlob(objects, seed);
    return blob;
}

// A plain model for timing the stream reader on its own.
struct PlainModel {
    TKartoidHeader header;
    XemDictionary streets, towns;
    TXemMapList objects;
    ~PlainModel()
    {
        for (TXemMapObjectMem *rec : objects)
            xem::freeObject(rec);
    }
    MapStreamTarget target()
    {
        MapStreamTarget t;
        t.header = &header;
        t.streets = &streets;
        t.towns = &towns;
        t.objects = &objects;
        return t;
    }
};

std::unique_ptr<MapModel> newMap()
{
    auto map = std::make_unique<MapModel>();
    map->Index.setEnabled(true);
    return map;
}

const TXemTextFaces kFaces;

} // namespace

int main(int argc, char **argv)
{
    const int objects = argc > 1 ? std::max(1, std::atoi(argv[1])) : bench::kDefaultSyntheticObjects;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const uint32_t seed = 1;

    double t0 = bench::nowMs();
    const QByteArray blob = blobFromChild(objects, seed);
    const double buildMs = bench::nowMs() - t0;

    bench::offscreenByDefault();
    QGuiApplication app(argc, argv);

    // Fonts and the font database are loaded on the first text bounds; keep that out of the figures.
    {
        auto warm = newMap();
        loadMapBlob(*warm, bench::buildSyntheticMapBlob(2000, seed + 1));
    }

    // ---- Memory of the model and its index ----------------------------------------------------
    auto map = newMap();
    malloc_trim(0);
    const size_t rssBefore = residentBytes();
    const size_t heapBefore = heapInUse();
    t0 = bench::nowMs();
    if (!loadMapBlob(*map, blob)) {
        std::fprintf(stderr, "the synthetic blob did not inflate\n");
        return 1;
    }
    const double firstLoadMs = bench::nowMs() - t0;
    const size_t rssAfter = residentBytes();
    const size_t heapAfter = heapInUse();
    const double modelBytes = double(rssAfter > rssBefore ? rssAfter - rssBefore : 0);
    const double heapBytes = double(heapAfter > heapBefore ? heapAfter - heapBefore : 0);
    const int loaded = map->ObjectCount();

    // ---- Bare inflate against the model load, run after run ------------------------------------------
    // The program loads its map once, into a fresh process whose heap has no free pages to
    // reuse; trimming the heap before every load keeps the runs like that. The same load on a
    // warm heap (pages left over from the previous run) is printed beside it. Map construction
    // and destruction are not timed.
    Samples inflate, load, warmLoad;
    qsizetype inflatedBytes = 0;
    for (int r = 0; r < runs; ++r) {
        malloc_trim(0);
        inflate.time([&] { inflatedBytes = xem::rawInflate(blob).data.size(); });
        {
            auto fresh = newMap();
            malloc_trim(0);
            load.time([&] { loadMapBlob(*fresh, blob); });
        }
        auto fresh = newMap();
        warmLoad.time([&] { loadMapBlob(*fresh, blob); });
    }

    // ---- Where the load time goes (warm heap) ----------------------------------------------------
    const QByteArray stream = xem::rawInflate(blob).data;
    Samples parse, parseBounds, parseBoundsNoText, streamLoad, indexBuild, extent, freeModel;
    for (int r = 0; r < runs; ++r) {
        {
            auto plain = std::make_unique<PlainModel>();
            MapStreamTarget target = plain->target();
            parse.time([&] { MapStreamReader(stream.constData(), size_t(stream.size())).read(target); });
            freeModel.time([&] { plain.reset(); });
        }
        {
            PlainModel plain;
            MapStreamTarget target = plain.target();
            MapStreamCallbacks callbacks;
            callbacks.calcBounds = [](TXemMapObjectMem &rec) { MapModel::CalcBounds(rec, kFaces); };
            parseBounds.time([&] { MapStreamReader(stream.constData(), size_t(stream.size())).read(target, 0, callbacks); });
        }
        {
            PlainModel plain;
            MapStreamTarget target = plain.target();
            MapStreamCallbacks callbacks;
            callbacks.calcBounds = [](TXemMapObjectMem &rec) {
                if (rec.Kind != cText)
                    MapModel::CalcBounds(rec, kFaces);
            };
            parseBoundsNoText.time([&] { MapStreamReader(stream.constData(), size_t(stream.size())).read(target, 0, callbacks); });
        }
        {
            auto fresh = newMap();
            streamLoad.time([&] { fresh->load(stream, 0, kFaces); });
            fresh->Index.setEnabled(false);
            indexBuild.time([&] { fresh->Index.setEnabled(true); });
            extent.time([&] { fresh->CalcExtent(); });
        }
    }

    // ---- QueryRect for a 1280 x 800 view at Scale 100 ---------------------------------------------
    const float viewW = 1280, viewH = 800;
    const float half = bench::kSyntheticHalfSize;
    uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) * (1.0 / 9007199254740992.0);
    };
    std::vector<double> queryTimes;
    double resultTotal = 0;
    TXemMapIndex &index = map->Index;
    const int queries = 3000;
    queryTimes.reserve(queries);
    for (int q = 0; q < queries; ++q) {
        const float x = float(-half + next() * (2 * half - viewW));
        const float y = float(-half + next() * (2 * half - viewH));
        const auto start = std::chrono::steady_clock::now();
        index.QueryRect(x, y, x + viewW, y + viewH);
        const auto end = std::chrono::steady_clock::now();
        queryTimes.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        resultTotal += index.ResultCount();
    }

    const double inflateMs = inflate.median();
    const double loadMs = load.median();

    std::printf("synthetic map: %d objects built and deflated in %.0f ms (wall); blob %lld bytes\n", loaded, buildMs,
                static_cast<long long>(blob.size()));
    std::printf("wall-time medians: inflate %.1f ms, load %.1f ms (first load in this process %.1f ms)\n",
                inflate.wallMedian(), load.wallMedian(), firstLoadMs);
    std::printf("load on a warm heap: %.1f ms\n", warmLoad.median());
    std::printf("load splits (warm heap): parse %.1f ms, parse+bounds %.1f ms (of which texts %.1f ms), "
                "model load %.1f ms, index rebuild %.1f ms, extent %.1f ms, freeing a parsed model %.1f ms\n",
                parse.median(), parseBounds.median(), parseBounds.median() - parseBoundsNoText.median(),
                streamLoad.median(), indexBuild.median(), extent.median(), freeModel.median());
    std::printf("memory: resident growth %.1f MB, allocator bytes in use %.1f MB (index cells %.1f MB)\n",
                modelBytes / 1048576.0, heapBytes / 1048576.0, double(index.memoryBytes()) / 1048576.0);
    std::printf("query: %.0f index entries per 1280 x 800 view on average\n", resultTotal / queries);

    bench::headline("objects", loaded, "objects");
    bench::headline("inflated_bytes", double(inflatedBytes), "bytes");
    bench::headline("load_ms", loadMs, "ms");
    bench::headline("inflate_ms", inflateMs, "ms");
    bench::headline("load_to_inflate_ratio", inflateMs > 0 ? loadMs / inflateMs : 0, "x");
    bench::headline("model_bytes_per_object", loaded > 0 ? modelBytes / loaded : 0, "bytes");
    bench::headline("model_to_inflated_ratio", inflatedBytes > 0 ? modelBytes / double(inflatedBytes) : 0, "x");
    bench::headline("query_rect_us", bench::median(queryTimes), "us");
    return 0;
}
