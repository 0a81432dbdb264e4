#!/usr/bin/env python3
"""Writes the small seed pictures for the texture decoders' fuzz targets (bmp_reader, tga_reader) and
the seed videos of vid_reader, whose frames are the 8x8 JPEG seed.
The JPEG seeds in jpeg_reader/ were made once with libjpeg-turbo (8x8 baseline, 16x8 progressive, 4:2:0)."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def px(x, y):
    return (20 + 40 * x + 3 * y) & 255, (200 - 30 * y + x) & 255, (7 * x + 50 * y + 1) & 255


def bmp(w, h, top_down=False, palette=0):
    stride = (w * 3 + 3) & ~3
    off = 54 + palette * 4
    out = b"BM" + struct.pack("<IHHI", off + stride * h, 0, 0, off)
    out += struct.pack("<IiiHHIIiiII", 40, w, -h if top_down else h, 1, 24, 0, stride * h, 2835, 2835, palette, 0)
    out += b"\x00\x00\x00\x00" * palette
    for r in range(h):
        y = h - 1 - r if top_down else r
        row = b"".join(bytes((b, g, r_)) for r_, g, b in (px(x, y) for x in range(w)))
        out += row + b"\x00" * (stride - len(row))
    return out


def tga(w, h, bits, rle=False, top=False, ident=b""):
    out = struct.pack("<BBBHHBHHHHBB", len(ident), 0, 10 if rle else 2, 0, 0, 0, 0, 0, w, h, bits,
                      (8 if bits == 32 else 0) | (0x20 if top else 0)) + ident
    def one(x, y):
        r, g, b = px(x, y)
        return bytes((b, g, r)) + (bytes((255 - x,)) if bits == 32 else b"")
    for y in range(h):
        if rle:
            out += bytes((0x80 | (w - 2),)) + one(0, y) + bytes((1,)) + one(w - 2, y) + one(w - 1, y)
        else:
            out += b"".join(one(x, y) for x in range(w))
    return out


def vid(count, w, h, us, frames):
    out = struct.pack("<IIII", count, w, h, us)
    for f in frames:
        out += struct.pack("<I", len(f)) + f
    return out


with open(os.path.join(here, "jpeg_reader", "8x8.jpg"), "rb") as f:
    jpeg8 = f.read()

seeds = {
    "bmp_reader": {"3x2.bmp": bmp(3, 2), "4x4_topdown.bmp": bmp(4, 4, True), "2x2_palette.bmp": bmp(2, 2, palette=2)},
    "tga_reader": {"3x2_24.tga": tga(3, 2, 24), "4x2_32_rle.tga": tga(4, 2, 32, rle=True),
                   "5x3_24_rle_top_id.tga": tga(5, 3, 24, rle=True, top=True, ident=b"seed"),
                   "2x2_32_top.tga": tga(2, 2, 32, top=True)},
    "vid_reader": {"3_frames.vid": vid(3, 8, 8, 40000, [jpeg8] * 3),
                   "count_0.vid": vid(0, 8, 8, 0, [jpeg8] * 2),
                   "cut_record.vid": vid(2, 8, 8, 33366, [jpeg8])[:-5]},
}
for folder, files in seeds.items():
    os.makedirs(os.path.join(here, folder), exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(here, folder, name), "wb") as f:
            f.write(data)
