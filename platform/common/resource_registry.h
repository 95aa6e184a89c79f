// SPDX-License-Identifier: MIT
// The executable's embedded resources on the stand-in. Each resource object
// made by pelluna_embed_resources() registers one record from a static
// initializer; LoadBitmapA finds it by type and name.
#ifndef PELLUNA_PLATFORM_RESOURCE_REGISTRY_H
#define PELLUNA_PLATFORM_RESOURCE_REGISTRY_H

#include <stddef.h>

typedef struct tagPLATFORM_RESOURCE {
    const char *pszType;         // "BITMAP"
    const char *pszName;         // compared ignoring ASCII case; "#101" for identifier 101
    const unsigned char *pData;  // the file's bytes; static, never freed
    size_t cbData;
    struct tagPLATFORM_RESOURCE *pNext;  // set by the registry
} PLATFORM_RESOURCE;

// Links *pRes (static storage) into the registry. Safe during static initialization.
void PlatformRegisterResource(PLATFORM_RESOURCE *pRes);

// The resource of that type and name, or NULL.
const PLATFORM_RESOURCE *PlatformFindResource(const char *pszType, const char *pszName);

#endif  // PELLUNA_PLATFORM_RESOURCE_REGISTRY_H
