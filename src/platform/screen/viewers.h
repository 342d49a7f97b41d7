// Views of the screen beside the backend's own window or harness, composed by main.cpp (the web
// page), as an application composes a renderer beside its platform backend: whichever backend runs
// hands each picture it shows to the viewers, and knows nothing more of them. A viewer's keys join
// the key queue from other threads (keyqueue.h).
#pragma once

#include "render.h"

namespace platform {

using PictureShown = void (*)(const ScreenUpdate& update);

// Added before the backend starts, kept to the end of the run.
void addScreenViewer(PictureShown shown);
void removeScreenViewers();
// Whether any view beside the backend's own watches the screen (and may press keys).
bool screenViewed();
// For the backends: a picture as it is shown (the window's), or as it stands at a wait (the
// harness's).
void showToViewers(const ScreenUpdate& update);

}  // namespace platform
