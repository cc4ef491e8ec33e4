// Figures measured against their floor or peer: the two benchmarks of a pair run alternately,
// round after round, so that both see the same state of a noisy machine; the table gives the
// median of each side and the median of the per-round ratios.
#pragma once

#include <string>
#include <vector>

struct PairSpec {
    std::string figure;         // what is measured, as the table names it
    std::string benchmark;      // the registered benchmark that measures it
    std::string peer;           // the floor or the peer it is compared with
    std::string peerBenchmark;  // the registered benchmark of the peer
    double bytes = 0;           // bytes handled per iteration: shown as throughput when set
    // The ratio is figure time / peer time, or for throughput figures the figure's bytes per
    // second / the peer's. It passes when it is at most (atMost) or at least the target; a target
    // of 0 only reports.
    double target = 0;
    bool atMost = true;
};

// One finished line of the table: the figure, the floor or peer, their ratio, the target and the
// verdict ("pass", "short", or "-" when only reported).
struct TableRow {
    std::string figure, value, peer, peerValue, ratio, target, result;
};

// Runs the pairs (options: --rounds=N, 15 by default; --only=TEXT keeps the pairs whose figure
// holds TEXT; --rows=FILE writes the rows as tab-separated lines; Google Benchmark's own flags,
// --benchmark_min_time=0.05 by default),
// prints the table and returns the rows. A benchmark that reports an error fails its pair.
std::vector<TableRow> RunPairs(int argc, char** argv, const std::vector<PairSpec>& pairs);

// Prints rows as an aligned table on stdout.
void PrintTable(const std::vector<TableRow>& rows);
// Formats seconds as "12.3 ms", "4.56 us" and the like.
std::string FormatSeconds(double seconds);
