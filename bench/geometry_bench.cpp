#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <cstring>

#include "bench.hpp"

namespace qm::bench {
namespace {

constexpr int32_t shrunk_width = 1100;
constexpr int32_t shrunk_height = 733;

/// The library replaces an image's bitmap, so each round starts from a copy that is made off the clock.
contender on_copies(int32_t (*operation)(HQUIL)) {
    return [operation](benchmark::State& state) {
        test::image picture;
        for (auto _ : state) {
            state.PauseTiming();
            check(QM_image_duplicate(photograph(), picture.out()));
            state.ResumeTiming();
            check(operation(picture));
        }
    };
}

/// The peer too has to allocate its result and free its source.
contender on_matrices(void (*operation)(const cv::Mat&, cv::Mat&)) {
    return [operation](benchmark::State& state) {
        cv::setNumThreads(1);
        const cv::Mat original(photograph().height(), photograph().width(), CV_8UC3,
                               QPb_image_pointer_get(photograph()), QPb_bytes_per_raster_get(photograph()));
        cv::Mat picture;
        for (auto _ : state) {
            state.PauseTiming();
            picture.release();
            picture = original.clone();
            state.ResumeTiming();
            cv::Mat result;
            operation(picture, result);
            picture = result;
        }
    };
}

/// A turn moves the same bytes as a copy, only in another order, so a copy into fresh memory is the least it can cost.
void copy(benchmark::State& state) {
    const auto* pixels = static_cast<const uint8_t*>(QPb_image_pointer_get(photograph()));
    const auto size = size_t{QPb_bytes_per_raster_get(photograph())} * photograph().height();
    for (auto _ : state) {
        void* memory = std::malloc(size);
        std::memcpy(memory, pixels, size);
        benchmark::DoNotOptimize(memory);
        std::free(memory);
    }
}

const contender turning = on_copies([](HQUIL picture) { return QM_IP_rotate_multiple_90(picture, QM_TURN_RIGHT); });

const job turn("quarter turn", 0.4, turning, "OpenCV", on_matrices([](const cv::Mat& source, cv::Mat& result) {
                   cv::rotate(source, result, cv::ROTATE_90_CLOCKWISE);
               }));

const job turn_as_copy("quarter turn", 4.0, turning, "memcpy", copy);

const job shrink("area-average shrink", 1.5, on_copies([](HQUIL picture) {
                     return QM_IP_resize(picture, shrunk_width, shrunk_height, QM_RESIZE_AREA_AVERAGE);
                 }),
                 "OpenCV", on_matrices([](const cv::Mat& source, cv::Mat& result) {
                     cv::resize(source, result, {shrunk_width, shrunk_height}, 0, 0, cv::INTER_AREA);
                 }));

}  // namespace
}  // namespace qm::bench
