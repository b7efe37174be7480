// A caller's look at the song once per tick while Render runs, for what must follow the sound
// tick by tick (the position and levels the listener hears, traces).
#pragma once

#include <cstdint>

class CModuleFile;

class ITickObserver {
public:
    // Called right after a tick has run, before any of its frames is mixed. frameOffset is the
    // index, within the buffer being rendered, of the first frame that tick's state plays; the
    // module's play state and voices may be read (not changed) here. Called on the rendering
    // thread; it must not allocate, lock or block.
    virtual void OnTick(const CModuleFile& module, std::uint32_t frameOffset) = 0;

protected:
    ~ITickObserver() = default;
};
