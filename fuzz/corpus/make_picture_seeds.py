#!/usr/bin/env python3
"""Writes the seeds of the fuzz target of the pictures Qt decodes (qt_picture_reader/): a first byte
that chooses the path (0 a library's type picture, 1..4 an imported .bmp, .png, .jpg, .gif file),
then the picture. The kinds vary where Qt's decoders branch: PNG colour types, depths and interlace,
BMP depths and run-length coding, GIF with transparency, baseline and progressive JPEG (the seeds of
jpeg_reader/)."""
import os
import struct
import zlib

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "qt_picture_reader")

def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png(w, h, ctype, depth, interlace=False, extra=b""):
    """Samples count up from 1 so that every picture has several colours; palette pictures carry
    a palette of 4 entries, 2 of them partly transparent."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    top = (1 << depth) - 1 if ctype != 3 else 3

    def row(y, xs):
        bits, n = 0, 0
        data = bytearray()
        for x in xs:
            for c in range(channels):
                bits = (bits << depth) | ((x * 7 + y * 3 + c * 5 + 1) % (top + 1))
                n += depth
                while n >= 8:
                    n -= 8
                    data.append((bits >> n) & 255)
        if n:
            data.append((bits << (8 - n)) & 255)
        return b"\x00" + bytes(data)

    if interlace:
        raw = b"".join(row(y, range(x0, w, dx)) for x0, y0, dx, dy in ADAM7 if x0 < w
                       for y in range(y0, h, dy))
    else:
        raw = b"".join(row(y, range(w)) for y in range(h))
    palette = chunk(b"PLTE", bytes((0, 0, 0, 255, 0, 0, 0, 255, 0, 40, 40, 255))) + \
        chunk(b"tRNS", b"\xff\x80\x00") if ctype == 3 else b""
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, int(interlace))) +
            extra + palette + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bmp(w, h, bits, rle8=False):
    colours = 1 << bits if bits <= 8 else 0
    palette = b"".join(bytes((i * 40 & 255, 255 - i * 30 & 255, i * 90 & 255, 0)) for i in range(colours))
    stride = (w * bits + 31) // 32 * 4
    if rle8:
        # Per row: a run of 2 of index 1, then the rest as a run of index 2, end of line; end of file.
        pixels = b"".join(bytes((2, 1, w - 2, 2, 0, 0)) for _ in range(h)) + b"\x00\x01"
    else:
        pixels = b""
        for y in range(h):
            line = b""
            if bits == 1:
                line = bytes(((0b10110010 >> (y % 3)) & 255,)) * ((w + 7) // 8)
            elif bits == 8:
                line = bytes((x + y) % colours for x in range(w))
            else:
                line = b"".join(bytes((x * 50 & 255, y * 70 & 255, 200, 255 - x * 60 & 255))[:bits // 8]
                                for x in range(w))
            pixels += line + b"\x00" * (stride - len(line))
    offset = 14 + 40 + len(palette)
    return (b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) +
            struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 1 if rle8 else 0, len(pixels), 2835, 2835, colours, 0) +
            palette + pixels)


def gif(w, h):
    """4 colours, index 3 transparent; LZW codes of 3 bits, with a clear code after every two
    pixels so that the code width never grows."""
    clear, end = 4, 5
    codes = []
    for i in range(w * h):
        if i % 2 == 0:
            codes.append(clear)
        codes.append((i + i // w) % 4)
    codes.append(end)
    acc, n, data = 0, 0, bytearray()
    for c in codes:
        acc |= c << n
        n += 3
        while n >= 8:
            data.append(acc & 255)
            acc >>= 8
            n -= 8
    if n:
        data.append(acc & 255)
    blocks = b"".join(bytes((len(data[i:i + 255]),)) + bytes(data[i:i + 255]) for i in range(0, len(data), 255))
    return (b"GIF89a" + struct.pack("<HHBBB", w, h, 0x81, 0, 0) + bytes((0, 0, 0, 255, 255, 255, 200, 30, 30, 0, 0, 0)) +
            b"\x21\xf9\x04\x01\x00\x00\x03\x00" + b"\x2c" + struct.pack("<HHHHB", 0, 0, w, h, 0) +
            b"\x02" + blocks + b"\x00\x3b")


def jpeg(name):
    with open(os.path.join(here, "jpeg_reader", name), "rb") as f:
        return f.read()


seeds = {
    "library_rgb.bin": b"\x00" + png(3, 2, 2, 8),
    "library_palette_transparent.bin": b"\x00" + png(5, 3, 3, 2),
    "library_grey_alpha_16.bin": b"\x00" + png(2, 2, 4, 16),
    "library_interlaced_rgba.bin": b"\x00" + png(9, 9, 6, 8, interlace=True),
    "import_24.bmp": b"\x01" + bmp(3, 2, 24),
    "import_8_palette.bmp": b"\x01" + bmp(4, 2, 8),
    "import_1.bmp": b"\x01" + bmp(9, 3, 1),
    "import_32.bmp": b"\x01" + bmp(2, 2, 32),
    "import_rle8.bmp": b"\x01" + bmp(5, 2, 8, rle8=True),
    "import_grey_1.png": b"\x02" + png(9, 3, 0, 1),
    "import_rgb_16_gamma.png": b"\x02" + png(2, 3, 2, 16, extra=chunk(b"gAMA", struct.pack(">I", 45455))),
    "import_8x8.jpg": b"\x03" + jpeg("8x8.jpg"),
    "import_16x8_progressive.jpg": b"\x03" + jpeg("16x8_progressive.jpg"),
    "import_transparent.gif": b"\x04" + gif(4, 3),
}
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
