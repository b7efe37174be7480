// The demo song's instruments, synthesized from simple waveforms.
#pragma once

#include "module_builder.h"

namespace demo {

modbuild::Sample BassSample();   // soft saw, 64 points a cycle, looping
modbuild::Sample KickSample();   // sine falling in pitch, decaying
modbuild::Sample SnareSample();  // noise over a low tone, decaying
modbuild::Sample HatSample();    // bright noise, short
modbuild::Sample LeadSample();   // pulse with a triangle under it, 32 points a cycle, looping
modbuild::Sample PluckSample();  // triangle fading out, 32 points a cycle

}  // namespace demo
