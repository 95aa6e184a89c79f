// SPDX-License-Identifier: MIT
// Resources: the embedded-resource registry, bitmap overrides, LoadBitmapA,
// and the stock icon and cursor.
#include <stdio.h>

#include <string>
#include <vector>

#include "bitmap_load.h"
#include "platform_control.h"
#include "platform_state.h"
#include "resource_registry.h"

namespace {

// Pixels that replace a named bitmap resource.
struct BITMAP_OVERRIDE {
    std::string strName;
    // When true, the name fails to load even if an embedded resource has it; cx and cy then mean
    // nothing.
    bool bMissing;
    int cx;
    int cy;
    std::vector<BYTE> bgr;  // cx * 3 bytes per row, rows top-down
};

PLATFORM_RESOURCE *g_pResources = NULL;  // constant-initialized, so registration order is free

// Built on first use. Pointers from FindOverride go stale once an entry is added or the list is
// cleared.
std::vector<BITMAP_OVERRIDE> &Overrides(void) {
    static std::vector<BITMAP_OVERRIDE> overrides;
    return overrides;
}

BITMAP_OVERRIDE *FindOverride(LPCSTR lpName) {
    for (BITMAP_OVERRIDE &o : Overrides()) {
        if (EqualNoCase(o.strName.c_str(), lpName)) return &o;
    }
    return NULL;
}

bool ValidBgr(int w, int h, const BYTE *pBgr, int nStride) {
    // The 64-bit product can't overflow for a huge w; a negative stride (bottom-up rows) is
    // refused as well.
    return pBgr != NULL && w > 0 && h > 0 && (int64_t)nStride >= (int64_t)w * 3;
}

}  // namespace

void PlatformRegisterResource(PLATFORM_RESOURCE *pRes) {
    // New records go in front, so the last registered of two equal names wins. Register a record
    // only once: linking the head again would make it point to itself, and a failed search would
    // never end.
    pRes->pNext = g_pResources;
    g_pResources = pRes;
}

const PLATFORM_RESOURCE *PlatformFindResource(const char *pszType, const char *pszName) {
    for (const PLATFORM_RESOURCE *p = g_pResources; p != NULL; p = p->pNext) {
        if (EqualNoCase(p->pszType, pszType) && EqualNoCase(p->pszName, pszName)) return p;
    }
    return NULL;
}

HBITMAP PlatformBitmapFromBgr(int w, int h, const BYTE *pBgr, int nStride) {
    if (!ValidBgr(w, h, pBgr, nStride)) return NULL;
    return BitmapFromRows(w, h, pBgr, nStride, 24);
}

void PlatformSetBitmapOverride(LPCSTR lpName, int w, int h, const BYTE *pBgr, int nStride) {
    if (lpName == NULL || IS_INTRESOURCE(lpName)) return;
    BITMAP_OVERRIDE *po = FindOverride(lpName);
    if (po == NULL) {
        Overrides().push_back(BITMAP_OVERRIDE{lpName, true, 0, 0, {}});
        po = &Overrides().back();
    }
    // Bad arguments aren't reported: they turn the name into a missing one, dropping any earlier
    // pixels.
    po->bMissing = !ValidBgr(w, h, pBgr, nStride);
    po->bgr.clear();
    if (po->bMissing) return;
    po->cx = w;
    po->cy = h;
    for (int y = 0; y < h; ++y) {
        // Row padding is dropped: with w = 5 and a stride of 16, rows are read at 0, 16, 32 and
        // stored 15 bytes apart.
        const BYTE *pRow = pBgr + (size_t)y * (size_t)nStride;
        po->bgr.insert(po->bgr.end(), pRow, pRow + (size_t)w * 3);
    }
}

void ResetBitmapOverrides(void) { Overrides().clear(); }

HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName) {
    if (lpBitmapName == NULL) return NULL;
    // An integer identifier is found under "#NNN", as a name may spell it.
    char szId[8];
    if (IS_INTRESOURCE(lpBitmapName)) {
        // The largest identifier, "#65535", takes 7 bytes with its terminator, so szId has room.
        snprintf(szId, sizeof(szId), "#%u", (unsigned)(UINT_PTR)lpBitmapName);
        lpBitmapName = szId;
    }
    // Overrides are checked before the module, so they apply whatever hInstance is, and a missing
    // one doesn't fall back to the embedded resource.
    if (const BITMAP_OVERRIDE *po = FindOverride(lpBitmapName)) {
        if (po->bMissing) return NULL;
        return PlatformBitmapFromBgr(po->cx, po->cy, po->bgr.data(), po->cx * 3);
    }
    if (ValueOfHandle(hInstance) != PLATFORM_HINSTANCE) return NULL;
    const PLATFORM_RESOURCE *pRes = PlatformFindResource("BITMAP", lpBitmapName);
    if (pRes == NULL) return NULL;
    return BitmapFromBmpFile(pRes->pData, pRes->cbData);
}

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
    // The name is compared as a pointer value, never read as text.
    if (hInstance != NULL || lpIconName != IDI_APPLICATION) return NULL;
    return HandleFromValue<HICON>(PLATFORM_STOCK_ICON);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
    if (hInstance != NULL || lpCursorName != IDC_ARROW) return NULL;
    return HandleFromValue<HCURSOR>(PLATFORM_STOCK_CURSOR);
}
