// SPDX-License-Identifier: MIT
// The name of the embedded picture's bitmap resource, written once:
// pelluna.rc and the stand-in's embedded resources (app/CMakeLists.txt
// reads the #define below) take it from here, and the shell and
// pelluna-render load the picture by kPictureResource.
#ifndef PELLUNA_APP_PICTURE_RESOURCE_H
#define PELLUNA_APP_PICTURE_RESOURCE_H

#define PELLUNA_PICTURE_RESOURCE VESK

#ifndef RC_INVOKED
#define PELLUNA_RESOURCE_TEXT_(name) #name
#define PELLUNA_RESOURCE_TEXT(name) PELLUNA_RESOURCE_TEXT_(name)
const char kPictureResource[] = PELLUNA_RESOURCE_TEXT(PELLUNA_PICTURE_RESOURCE);
#endif

#endif  // PELLUNA_APP_PICTURE_RESOURCE_H
