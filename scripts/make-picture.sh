#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes app/vesk.bmp, the embedded picture, from the CC0 "coffee" photograph
# shipped in Debian's python3-skimage (see app/vesk.txt). Needed only when the
# picture is remade, never by the build: apt-get install python3-skimage imagemagick
set -euo pipefail
cd "$(dirname "$0")/.."

SRC=/usr/lib/python3/dist-packages/skimage/data/coffee.png
OUT=app/vesk.bmp
[[ -f $SRC ]] || { echo "make-picture.sh: $SRC missing (install python3-skimage)" >&2; exit 1; }

# 600x400 -> centred 572x400 (the picture's 10:7 shape) -> 320x224, 24-bit
# bottom-up BI_RGB with a plain 40-byte info header.
convert "$SRC" -gravity center -crop 572x400+0+0 +repage \
  -filter Lanczos -resize '320x224!' -strip \
  -units PixelsPerCentimeter -density 28.34 \
  -type TrueColor BMP3:"$OUT"

# Header check: file size, bfOffBits 54, biSize 40, 320x224 (positive: bottom-up),
# 1 plane, 24 bits, BI_RGB, 2834 pixels per metre both ways.
python3 - "$OUT" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
magic, size, _, _, off = struct.unpack_from('<2sIHHI', b, 0)
hs, w, h, planes, bpp, comp, isz, xppm, yppm, used, imp = struct.unpack_from('<IiiHHIIiiII', b, 14)
want = dict(magic=b'BM', size=len(b), off=54, hs=40, w=320, h=224, planes=1, bpp=24, comp=0,
            xppm=2834, yppm=2834, used=0)
got = dict(magic=magic, size=size, off=off, hs=hs, w=w, h=h, planes=planes, bpp=bpp, comp=comp,
           xppm=xppm, yppm=yppm, used=used)
bad = {k: (got[k], v) for k, v in want.items() if got[k] != v}
if bad or len(b) != 54 + 224 * 960:
    sys.exit('bad header: %r (length %d)' % (bad, len(b)))
print('%s: 320x224 24-bit BI_RGB bottom-up, 2834 px/m, %d bytes' % (sys.argv[1], len(b)))
PY
