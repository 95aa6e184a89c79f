// SPDX-License-Identifier: MIT
// Where a window's client pixels live: the common part's own memory, or
// memory a back end lends (its screen buffer), with rows a pitch apart.
#include <stdlib.h>
#include <string.h>

#include "block_memory.h"
#include "gdi.h"
#include "window_ops.h"

namespace {

void CopyClientRows(uint32_t *pTo, int cxPitchTo, const WINDOW_STATE &st) {
    size_t cb = (size_t)st.cxClient * sizeof(uint32_t);
    for (int y = 0; y < st.cyClient; ++y) {
        memcpy(pTo + (size_t)y * (size_t)cxPitchTo, st.pPixels + (size_t)y * (size_t)st.cxPitch,
               cb);
    }
}

}  // namespace

BOOL PlatformWindowMovePixels(HWND hwnd, uint32_t *pStore, int cxPitch) {
    WINDOW_REC *pw = FindWindowRec(hwnd);
    if (pw == NULL || pw->st.pPixels == NULL) return FALSE;
    WINDOW_STATE &st = pw->st;
    if (pStore == st.pPixels) return pw->bLent && cxPitch == st.cxPitch;  // where they are
    bool bOwn = pStore == NULL;
    if (bOwn) {
        if (!pw->bLent) return TRUE;  // already the common part's own
        cxPitch = st.cxClient;
        pStore = AllocPixels(st.cxClient, st.cyClient, 0);
        if (pStore == NULL) return FALSE;
    } else if (cxPitch < st.cxClient) {
        return FALSE;
    }
    CopyClientRows(pStore, cxPitch, st);
    if (!pw->bLent) BlockFree(st.pPixels);
    pw->bLent = !bOwn;
    st.pPixels = pStore;
    st.cxPitch = cxPitch;
    return TRUE;
}
