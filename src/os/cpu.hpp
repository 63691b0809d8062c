#pragma once

namespace qm {

/// Whether the processor has MMX. The answer is the same in the 32-bit and the 64-bit builds.
bool OS_cpu_has_mmx();

/// Whether code from the *_avx2.cpp files may run. They may also use BMI1, BMI2, LZCNT, POPCNT and PCLMULQDQ.
bool OS_cpu_has_avx2();

}  // namespace qm
