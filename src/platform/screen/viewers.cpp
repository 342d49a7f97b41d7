// The views of the screen beside the backend's own.
#include "viewers.h"

#include <vector>

namespace platform {

namespace {

std::vector<PictureShown> viewers;

}  // namespace

void addScreenViewer(PictureShown shown) { viewers.push_back(shown); }
void removeScreenViewers() { viewers.clear(); }
bool screenViewed() { return !viewers.empty(); }

void showToViewers(const ScreenUpdate& update) {
    for (PictureShown shown : viewers) shown(update);
}

}  // namespace platform
