// Stops the build if the *_avx2.cpp files are compiled for other extensions than OS_cpu_has_avx2() asks about.
#if !defined(__AVX2__) || !defined(__BMI__) || !defined(__BMI2__) || !defined(__PCLMUL__) || defined(__FMA__) || \
    defined(__AVX512F__)
#error "The AVX2 files need AVX2, BMI1, BMI2 and PCLMULQDQ, and must not fuse multiplications or use AVX-512."
#endif
