// "ZORBU Demo", the bundled song: about 42 seconds in A minor for 4 channels, with samples
// synthesized from simple waveforms.
#pragma once

#include "module_builder.h"

namespace demo {

modbuild::ModuleBuilder ComposeDemoSong();

}  // namespace demo
