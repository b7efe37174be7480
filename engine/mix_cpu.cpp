#include "mix_cpu.h"

#include <cstdlib>

namespace mix {

namespace {

bool g_vectorsAllowed = true;

// Decided once, at the first render. ZORBU_NO_AVX2 set (to anything) keeps a process to the
// baseline loops, as on a processor without AVX2: for measuring that path on one that has it.
bool ProcessorHasAvx2()
{
#if ZORBU_MIX_X86
    static const bool kHas = __builtin_cpu_supports("avx2") && std::getenv("ZORBU_NO_AVX2") == nullptr;
    return kHas;
#else
    return false;
#endif
}

}  // namespace

bool HasAvx2()
{
    return g_vectorsAllowed && ProcessorHasAvx2();
}

void AllowVectorInstructions(bool allowed)
{
    g_vectorsAllowed = allowed;
}

}  // namespace mix
