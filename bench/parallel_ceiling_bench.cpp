// How many times more work T threads get done per second than 1 thread on this machine right now: the
// ceiling against which a parallel speed-up is read. On a shared virtual machine the answer is below T
// and moves with the host's load, so it is measured next to the join rather than assumed.
//
// Three loops, each run on 1 thread and on T threads with the same work per thread; the ceiling is
// T * t1 / tT. The compute loops keep independent multiply chains per thread in registers and touch no
// memory. Eight chains keep the core's multiplier busy every cycle, so two threads on one physical core
// (which two vCPUs may share) slow each other down: the ceiling of code that fills its core. Two chains
// mostly wait on their own results and leave room to a thread beside them: the ceiling of lighter code.
// The memory loop reads random 8-byte words of a 256 MiB array (huge pages where the kernel gives them)
// with a few reads in flight per thread: each lane's next address needs the word it just read. The
// 1-thread and T-thread runs alternate and the fastest of each is kept, so a burst of host load slows
// single runs without faking a low ceiling. About 2.5 s in all.
//
//   parallel_ceiling_bench [T]      (default 8)

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr uint64_t COMPUTE_STEPS = 40'000'000; // per chain and thread, about 0.1 s
constexpr std::size_t MEMORY_BYTES = std::size_t{256} << 20;
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
constexpr unsigned MEMORY_LANES = 4;       // the reads in flight per thread
constexpr uint64_t MEMORY_READS = 600'000; // per lane and thread, about 0.1 s
constexpr int REPEATS = 4;

volatile uint64_t sink; // keeps the loops' results, so that no loop is optimized away

uint64_t mix(uint64_t x) {
    x ^= x >> 31;
    x *= 0xbf58476d1ce4e5b9;
    return x ^ (x >> 29);
}

template <unsigned CHAINS>
uint64_t computeLoop(unsigned thread) {
    uint64_t chain[CHAINS];
    for (unsigned c = 0; c < CHAINS; ++c)
        chain[c] = thread * CHAINS + c + 1;
    for (uint64_t step = 0; step < COMPUTE_STEPS; ++step)
        for (unsigned c = 0; c < CHAINS; ++c) {
            chain[c] = chain[c] * 0x9e3779b97f4a7c15 + (chain[c] >> 29);
            asm volatile("" : "+r"(chain[c])); // one register per chain: no vectors, no folding of steps
        }
    uint64_t result = 0;
    for (uint64_t value : chain)
        result ^= value;
    return result;
}

uint64_t memoryLoop(uint64_t const *words, uint64_t mask, unsigned thread) {
    uint64_t state[MEMORY_LANES];
    uint64_t at[MEMORY_LANES];
    for (unsigned lane = 0; lane < MEMORY_LANES; ++lane) {
        state[lane] = mix(thread * MEMORY_LANES + lane + 1);
        at[lane] = state[lane] & mask;
    }
    for (uint64_t read = 0; read < MEMORY_READS; ++read)
        for (unsigned lane = 0; lane < MEMORY_LANES; ++lane) {
            // The state walks on by itself so that no lane falls into a short cycle of addresses (which
            // would stay in the caches); the word read decides the next address, so a lane waits for it.
            state[lane] = state[lane] * 6364136223846793005 + 1442695040888963407;
            at[lane] = (state[lane] ^ words[at[lane]]) & mask;
        }
    uint64_t result = 0;
    for (uint64_t value : at)
        result ^= value;
    return result;
}

// Wall seconds from a common start until the last of `threads` threads has run work(thread) once.
template <typename Work>
double timeThreads(unsigned threads, Work const &work) {
    std::atomic<unsigned> ready{0};
    std::atomic<bool> go{false};
    std::vector<uint64_t> results(threads);
    std::vector<std::thread> team;
    team.reserve(threads);
    for (unsigned t = 0; t < threads; ++t)
        team.emplace_back([&, t] {
            ready.fetch_add(1);
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            results[t] = work(t);
        });
    while (ready.load() < threads)
        std::this_thread::yield();
    auto const start = std::chrono::steady_clock::now();
    go.store(true, std::memory_order_release);
    for (std::thread &thread : team)
        thread.join();
    std::chrono::duration<double> const seconds = std::chrono::steady_clock::now() - start;
    for (uint64_t result : results)
        sink = sink ^ result;
    return seconds.count();
}

template <typename Work>
void report(char const *name, unsigned long threads, Work const &work) {
    double best1 = 1e300;
    double bestT = 1e300;
    for (int repeat = 0; repeat < REPEATS; ++repeat) {
        best1 = std::min(best1, timeThreads(1, work));
        bestT = std::min(bestT, timeThreads(static_cast<unsigned>(threads), work));
    }
    char const *plural = threads == 1 ? "" : "s";
    std::printf("%s ceiling %lu thread%s over 1: %.1fx (1 thread %.3f s, %lu thread%s %.3f s)\n", name,
                threads, plural, static_cast<double>(threads) * best1 / bestT, best1, threads, plural, bestT);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    char *end = nullptr;
    unsigned long const threads = argc == 2 ? std::strtoul(argv[1], &end, 10) : 8;
    if (argc > 2 || (argc == 2 && *end != '\0') || threads == 0 || threads > 4096) {
        std::fprintf(stderr, "usage: %s [THREADS]   (1 to 4096, default 8)\n", argv[0]);
        return 2;
    }

    report("compute (8 chains)", threads, computeLoop<8>);
    report("compute (2 chains)", threads, computeLoop<2>);

    auto *words = static_cast<uint64_t *>(std::aligned_alloc(HUGE_PAGE, MEMORY_BYTES));
    if (words == nullptr) {
        std::fprintf(stderr, "cannot allocate %zu MiB\n", MEMORY_BYTES >> 20);
        return 1;
    }
    ::madvise(words, MEMORY_BYTES, MADV_HUGEPAGE); // only advice: with small pages the loop still runs
    uint64_t const count = MEMORY_BYTES / sizeof(uint64_t);
    for (uint64_t i = 0; i < count; ++i) // the first touch, before any timing
        words[i] = mix(i);
    report("memory", threads,
           [words, count](unsigned thread) { return memoryLoop(words, count - 1, thread); });
    std::free(words);
}
