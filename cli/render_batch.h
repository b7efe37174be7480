// Several modules rendered at once, each into its own output, by a few threads.
#pragma once

#include "render_request.h"

// Renders every job of the request with request.parallelJobs threads, a status line over the
// whole batch on a terminal, and one error line per file that fails; the others are still
// written. kExitOk when every file was, kExitLoadFailure when any failed.
int RenderBatch(const RenderRequest& request);
