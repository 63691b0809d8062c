// An uncompressed BMP file is little more than its pixels, so the peer is a copy into fresh memory.
#include <cstdlib>
#include <cstring>

#include "bench.hpp"

namespace qm::bench {
namespace {

// Saved once, at first use, and shared by both sides. Callers ask for it before their timed loop,
// so the save stays off the clock.
const test::byte_vector& file() {
    static const test::byte_vector saved = [] {
        uint32_t size = 0;
        check(QM_save_file_size_calc(photograph(), QM_FORMAT_BMP, &size));
        test::byte_vector room(size);
        check(QM_save_mem(photograph(), room.data(), 0, size, 0, 1, QM_FORMAT_BMP, &size));
        return room;
    }();
    return saved;
}

// Allocation and release are timed too, so the copy and the save pay alike for fresh memory.
// Without DoNotOptimize the compiler could drop a copy into memory that nobody reads.
void into_fresh_memory(benchmark::State& state, const std::function<void(void*, uint32_t)>& fill) {
    const auto size = static_cast<uint32_t>(file().size());
    for (auto _ : state) {
        void* memory = std::malloc(size);
        fill(memory, size);
        benchmark::DoNotOptimize(memory);
        std::free(memory);
    }
}

void copy(benchmark::State& state) {
    into_fresh_memory(state, [](void* memory, uint32_t size) { std::memcpy(memory, file().data(), size); });
}

void load(benchmark::State& state) {
    const test::byte_vector& input = file();
    for (auto _ : state) {
        test::image loaded;
        check(QM_load_mem(input.data(), static_cast<uint32_t>(input.size()), 1, 1, loaded.out()));
    }
}

void save(benchmark::State& state) {
    // The save writes back into the lambda's own copy of `size`, so each round starts from the
    // full size again.
    into_fresh_memory(state, [](void* memory, uint32_t size) {
        check(QM_save_mem(photograph(), memory, 0, size, 0, 1, QM_FORMAT_BMP, &size));
    });
}

const job loading("BMP load", 2.0, load, "memcpy", copy);
const job saving("BMP save", 2.0, save, "memcpy", copy);

}  // namespace
}  // namespace qm::bench
