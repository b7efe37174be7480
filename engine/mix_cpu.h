// Which vector instructions the mixer may use. Its loops come in a baseline form and, on
// x86-64, an AVX2 form chosen at run time, so that one binary runs on any processor.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZORBU_MIX_X86 1
#else
#define ZORBU_MIX_X86 0
#endif

namespace mix {

// True when the processor has AVX2 and the vector forms are allowed.
bool HasAvx2();

// Off, the mixer takes its baseline loops even where the processor has more: the tests hold
// both forms to the same bytes on one machine. On by default.
void AllowVectorInstructions(bool allowed);

}  // namespace mix
