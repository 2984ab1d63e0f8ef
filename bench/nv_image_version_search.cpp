// The image version search over an image of the embedded amss image's size, chunked against the
// four-byte-read loop, both through the standard file streams.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "nv/image_version_block.h"

namespace {

using namespace varnholt;

constexpr size_t kImageSize = 14'665'117;
constexpr size_t kMarkerOffset = 7'405'532;

const std::filesystem::path& ImagePath() {
    static const std::filesystem::path path = [] {
        std::filesystem::path file =
            std::filesystem::temp_directory_path() / "varnholt-bench-amss.mbn";
        std::vector<char> image(kImageSize);
        uint32_t state = 12345;
        for (char& byte : image) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<char>(state >> 24);
        }
        // Unaligned markers before the real one, as a search must pass over them.
        for (size_t at = 1001; at < kMarkerOffset; at += 1'000'003) {
            std::copy(kImageVersionMarker.begin(), kImageVersionMarker.end(), image.begin() + at);
        }
        std::copy(kImageVersionMarker.begin(), kImageVersionMarker.end(),
                  image.begin() + kMarkerOffset);
        std::ofstream(file, std::ios::binary).write(image.data(), image.size());
        return file;
    }();
    return path;
}

template <bool (*Search)(std::istream&, ImageVersionBlock&)>
void Run(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream image(ImagePath(), std::ios::binary);
        ImageVersionBlock block{};
        if (!Search(image, block)) {
            state.SkipWithError("marker not found");
        }
        benchmark::DoNotOptimize(block);
    }
    // The part of the image that each search reads before it stops.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (kMarkerOffset + 128));
}

void Chunked(benchmark::State& state) {
    Run<FindImageVersionBlock>(state);
}
void FourByteReads(benchmark::State& state) {
    Run<FindImageVersionBlockByWords>(state);
}

BENCHMARK(Chunked)->Unit(benchmark::kMillisecond);
BENCHMARK(FourByteReads)->Unit(benchmark::kMillisecond);

// Prints the runs as usual, then how many times faster the chunked search is.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (seconds_.count("Chunked") && seconds_.count("FourByteReads")) {
            std::printf("chunked search is %.1f times faster than four-byte reads\n",
                        seconds_["FourByteReads"] / seconds_["Chunked"]);
        }
    }

  private:
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove(ImagePath());
    return 0;
}
