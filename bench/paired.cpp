#include "paired.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// Keeps the seconds per iteration of the last run of each benchmark.
class LastRunReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                std::fprintf(stderr, "%s: %s\n", run.benchmark_name().c_str(),
                             run.error_message.c_str());
                last[run.benchmark_name()] = NAN;
            } else if (run.iterations > 0) {
                last[run.benchmark_name()] = run.real_accumulated_time / run.iterations;
            }
        }
    }
    std::map<std::string, double> last;
};

// The median of the values, NaN when any is NaN (a failed run).
double Median(std::vector<double> values) {
    if (values.empty() || std::any_of(values.begin(), values.end(), [](double v) {
            return std::isnan(v);
        })) {
        return NAN;
    }
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Escape(const std::string& name) {
    std::string out = "^";
    for (char c : name) {
        if (std::strchr("\\^$.|?*+()[]{}", c)) out += '\\';
        out += c;
    }
    return out + "$";
}

// Seconds per iteration of one benchmark, NaN when it failed or did not run.
double RunOne(LastRunReporter* reporter, const std::string& name) {
    reporter->last.erase(name);
    benchmark::RunSpecifiedBenchmarks(reporter, Escape(name));
    auto found = reporter->last.find(name);
    return found == reporter->last.end() ? NAN : found->second;
}

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string ValueText(double seconds, double bytes) {
    if (std::isnan(seconds)) return "failed";
    if (bytes > 0) return Format("%.0f MB/s", bytes / seconds / 1e6);
    return FormatSeconds(seconds);
}

TableRow MakeRow(const PairSpec& pair, const std::vector<double>& times,
                 const std::vector<double>& peerTimes, const std::vector<double>& ratios) {
    TableRow row;
    double time = Median(times), peerTime = Median(peerTimes), ratio = Median(ratios);
    bool failed = times.empty() || std::isnan(time) || std::isnan(peerTime);
    row.figure = pair.figure;
    row.value = ValueText(time, pair.bytes);
    row.peer = pair.peer;
    row.peerValue = ValueText(peerTime, pair.bytes);
    row.ratio = failed ? "-" : Format("%.2f", ratio);
    if (pair.target == 0) {
        row.target = "-";
        row.result = failed ? "failed" : "-";
    } else {
        row.target = (pair.atMost ? "<= " : ">= ") + Format("%.2f", pair.target);
        bool pass = !failed && (pair.atMost ? ratio <= pair.target : ratio >= pair.target);
        row.result = failed ? "failed" : pass ? "pass" : "short";
    }
    return row;
}

}  // namespace

std::string FormatSeconds(double seconds) {
    if (seconds >= 1) return Format("%.2f s", seconds);
    if (seconds >= 1e-3) return Format("%.3g ms", seconds * 1e3);
    if (seconds >= 1e-6) return Format("%.3g us", seconds * 1e6);
    return Format("%.3g ns", seconds * 1e9);
}

void PrintTable(const std::vector<TableRow>& rows) {
    std::vector<TableRow> all = {{"figure", "value", "floor or peer", "value", "ratio", "target",
                                  "result"}};
    all.insert(all.end(), rows.begin(), rows.end());
    size_t width[7] = {};
    for (const TableRow& r : all) {
        const std::string* cells[7] = {&r.figure, &r.value, &r.peer, &r.peerValue,
                                       &r.ratio,  &r.target, &r.result};
        for (int i = 0; i < 7; i++) width[i] = std::max(width[i], cells[i]->size());
    }
    for (const TableRow& r : all) {
        const std::string* cells[7] = {&r.figure, &r.value, &r.peer, &r.peerValue,
                                       &r.ratio,  &r.target, &r.result};
        for (int i = 0; i < 7; i++) {
            std::printf("%-*s%s", static_cast<int>(width[i]), cells[i]->c_str(), i < 6 ? "  " : "\n");
        }
    }
}

static void WriteRows(const char* path, const std::vector<TableRow>& rows) {
    std::FILE* file = std::fopen(path, "w");
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return;
    }
    for (const TableRow& r : rows) {
        std::fprintf(file, "%s\t%s\t%s\t%s\t%s\t%s\t%s\n", r.figure.c_str(), r.value.c_str(),
                     r.peer.c_str(), r.peerValue.c_str(), r.ratio.c_str(), r.target.c_str(),
                     r.result.c_str());
    }
    std::fclose(file);
}

std::vector<TableRow> RunPairs(int argc, char** argv, const std::vector<PairSpec>& pairs) {
    int rounds = 15;
    const char* rowsPath = nullptr;
    const char* only = nullptr;
    std::vector<char*> args = {argv[0], const_cast<char*>("--benchmark_min_time=0.05")};
    for (int i = 1; i < argc; i++) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::max(1, std::atoi(argv[i] + 9));
        else if (std::strncmp(argv[i], "--rows=", 7) == 0) rowsPath = argv[i] + 7;
        else if (std::strncmp(argv[i], "--only=", 7) == 0) only = argv[i] + 7;
        else args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());

    LastRunReporter reporter;
    std::vector<TableRow> rows;
    for (const PairSpec& pair : pairs) {
        if (only && pair.figure.find(only) == std::string::npos) continue;
        std::vector<double> times, peerTimes, ratios;
        for (int round = 0; round < rounds; round++) {
            // The order alternates, so neither side always runs on the other's warm caches.
            bool peerFirst = round % 2;
            double peer = peerFirst ? RunOne(&reporter, pair.peerBenchmark) : NAN;
            double time = RunOne(&reporter, pair.benchmark);
            if (!peerFirst) peer = RunOne(&reporter, pair.peerBenchmark);
            times.push_back(time);
            peerTimes.push_back(peer);
            ratios.push_back(pair.bytes > 0 ? peer / time : time / peer);
        }
        rows.push_back(MakeRow(pair, times, peerTimes, ratios));
        std::fprintf(stderr, "%s: %s against %s\n", pair.figure.c_str(), rows.back().value.c_str(),
                     rows.back().peerValue.c_str());
    }
    PrintTable(rows);
    if (rowsPath) WriteRows(rowsPath, rows);
    benchmark::Shutdown();
    return rows;
}
