#include "mix_cpu.h"

namespace mix {

namespace {

bool g_vectorsAllowed = true;

bool ProcessorHasAvx2()
{
#if ZORBU_MIX_X86
    static const bool kHas = __builtin_cpu_supports("avx2");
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
