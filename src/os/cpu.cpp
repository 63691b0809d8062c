#include "os/cpu.hpp"

namespace qm {

bool OS_cpu_has_mmx() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("mmx");
}

bool OS_cpu_has_avx2() {
    // Every processor that has these four has LZCNT and POPCNT as well.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("pclmul");
}

}  // namespace qm
