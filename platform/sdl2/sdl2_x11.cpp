// SPDX-License-Identifier: MIT
// Shared-memory images on X11 (MIT-SHM), on SDL's own X connection.
#include "sdl2_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>

struct SDL2_X11_IMAGE {
    Display *pDisplay;
    Window window;
    GC gc;
    XImage *pImage;
    XShmSegmentInfo shm;
};

namespace {

Display *g_pDisplay;        // SDL's connection, once an image was made on it
unsigned long g_ulLastPut;  // request number of the last XShmPutImage
bool g_bPutSent;            // some XShmPutImage was ever sent
bool g_bAttachFailed;       // set by the error handler during XShmAttach

int OnAttachError(Display *, XErrorEvent *) {
    g_bAttachFailed = true;
    return 0;
}

// The client's pixel layout exactly: 32 bits, blue in the lowest byte.
bool MatchesClient(const XImage *p) {
    const int one = 1;
    bool bLittle = *reinterpret_cast<const char *>(&one) == 1;
    return p->bits_per_pixel == 32 && p->red_mask == 0xFF0000 && p->green_mask == 0xFF00 &&
           p->blue_mask == 0xFF && p->byte_order == (bLittle ? LSBFirst : MSBFirst) &&
           p->bytes_per_line % 4 == 0;
}

// Shared memory for the image, attached by the server too. False on failure.
bool Attach(SDL2_X11_IMAGE *p) {
    XImage *pImage = p->pImage;
    p->shm.shmid = shmget(IPC_PRIVATE, (size_t)pImage->bytes_per_line * (size_t)pImage->height,
                          IPC_CREAT | 0600);
    if (p->shm.shmid < 0) return false;
    p->shm.shmaddr = static_cast<char *>(shmat(p->shm.shmid, NULL, 0));
    if (p->shm.shmaddr == reinterpret_cast<char *>(-1)) {
        shmctl(p->shm.shmid, IPC_RMID, NULL);
        return false;
    }
    p->shm.readOnly = False;
    pImage->data = p->shm.shmaddr;
    // A server that cannot reach the memory (another machine) answers with
    // an error, which Xlib's default handler would end the process for.
    XSync(p->pDisplay, False);
    g_bAttachFailed = false;
    XErrorHandler pfnOld = XSetErrorHandler(OnAttachError);
    Status ok = XShmAttach(p->pDisplay, &p->shm);
    XSync(p->pDisplay, False);
    XSetErrorHandler(pfnOld);
    shmctl(p->shm.shmid, IPC_RMID, NULL);  // gone once both sides detach
    if (ok && !g_bAttachFailed) return true;
    pImage->data = NULL;
    shmdt(p->shm.shmaddr);
    return false;
}

bool Before(unsigned long a, unsigned long b) { return (long)(a - b) < 0; }

}  // namespace

SDL2_X11_IMAGE *Sdl2X11ImageNew(SDL_Window *pWindow, int cx, int cy) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(pWindow, &info) || info.subsystem != SDL_SYSWM_X11) return NULL;
    Display *pDisplay = info.info.x11.display;
    if (!XShmQueryExtension(pDisplay)) return NULL;
    XWindowAttributes attr;
    // Depth 24: a visual with alpha would show the unused byte (0) as transparent.
    if (!XGetWindowAttributes(pDisplay, info.info.x11.window, &attr) || attr.depth != 24)
        return NULL;
    SDL2_X11_IMAGE *p = static_cast<SDL2_X11_IMAGE *>(calloc(1, sizeof(SDL2_X11_IMAGE)));
    if (!p) return NULL;
    p->pDisplay = pDisplay;
    p->window = info.info.x11.window;
    p->pImage = XShmCreateImage(pDisplay, attr.visual, (unsigned)attr.depth, ZPixmap, NULL, &p->shm,
                                (unsigned)cx, (unsigned)cy);
    if (!p->pImage || !MatchesClient(p->pImage) || !Attach(p)) {
        if (p->pImage) XDestroyImage(p->pImage);  // data is NULL: frees the record only
        free(p);
        return NULL;
    }
    p->gc = XCreateGC(pDisplay, p->window, 0, NULL);
    g_pDisplay = pDisplay;
    return p;
}

void Sdl2X11ImageFree(SDL2_X11_IMAGE *p) {
    if (!p) return;
    XShmDetach(p->pDisplay, &p->shm);
    XFreeGC(p->pDisplay, p->gc);
    XSync(p->pDisplay, False);  // the server has read the last put and let go
    shmdt(p->shm.shmaddr);
    p->pImage->data = NULL;  // not malloc'd: XDestroyImage must not free it
    XDestroyImage(p->pImage);
    free(p);
}

uint32_t *Sdl2X11ImagePixels(const SDL2_X11_IMAGE *p, int *pcbPitch, int *pcx, int *pcy) {
    *pcbPitch = p->pImage->bytes_per_line;
    *pcx = p->pImage->width;
    *pcy = p->pImage->height;
    return reinterpret_cast<uint32_t *>(p->pImage->data);
}

void Sdl2X11ImagePut(SDL2_X11_IMAGE *p, const SDL_Rect &rc) {
    g_ulLastPut = NextRequest(p->pDisplay);
    g_bPutSent = true;
    // The completion event only moves Xlib's count of requests the server
    // has handled; SDL passes it over.
    XShmPutImage(p->pDisplay, p->window, p->gc, p->pImage, rc.x, rc.y, rc.x, rc.y, (unsigned)rc.w,
                 (unsigned)rc.h, True);
    XFlush(p->pDisplay);
}

int Sdl2X11Fd(void) { return g_pDisplay ? ConnectionNumber(g_pDisplay) : -1; }

bool Sdl2X11EventsQueued(void) {
    return g_pDisplay && XEventsQueued(g_pDisplay, QueuedAlready) > 0;
}

bool Sdl2X11PutInFlight(void) {
    return g_pDisplay && g_bPutSent && Before(XLastKnownRequestProcessed(g_pDisplay), g_ulLastPut);
}

void Sdl2X11Flush(void) {
    if (g_pDisplay) XFlush(g_pDisplay);
}

void Sdl2X11Settle(void) {
    if (Sdl2X11PutInFlight()) XSync(g_pDisplay, False);
}
