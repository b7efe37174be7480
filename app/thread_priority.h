// Raises the calling thread's scheduling priority a little above normal, where the system lets
// this user do so. The UI thread refills the sound buffers, so it should not wait behind
// ordinary work.
#pragma once

// True when the priority was raised.
bool RaiseThreadPriority();
