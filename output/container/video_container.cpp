// SPDX-License-Identifier: MIT
// The container table.
#include "video_container.h"

// Each container's record lives in its own file.
extern const VideoContainer kMp4Container;
extern const VideoContainer kWebmContainer;

namespace {

const VideoContainer *const kContainers[] = {&kMp4Container, &kWebmContainer};

}  // namespace

const VideoContainer *FindVideoContainer(RenderOutKind kind) {
    for (const VideoContainer *pContainer : kContainers) {
        if (pContainer->kind == kind) return pContainer;
    }
    return nullptr;
}
