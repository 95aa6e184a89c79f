// SPDX-License-Identifier: MIT
// A picture for the native window, scaled down once to fit the work area.
#ifndef PELLUNA_APP_PICTURE_FIT_H
#define PELLUNA_APP_PICTURE_FIT_H

#include "picture_load.h"

// The size a w x h picture takes to fit within cxMax x cyMax, its aspect
// kept (each side rounded down, at least 3): the size itself when it fits
// already or the limits are not positive.
void FitSize(int w, int h, int cxMax, int cyMax, int *pw, int *ph);

// Scales *pPicture down to FitSize's answer, once, in linear light; a
// picture that fits is left as it is. False if the scaler fails.
bool FitPicture(Picture *pPicture, int cxMax, int cyMax);

#endif  // PELLUNA_APP_PICTURE_FIT_H
