#!/usr/bin/env python3
"""Writes the small seed files of the library reader's fuzz target (library_reader/): valid libraries
and broken ones, each a zlib stream around XML unless the case is about the envelope, and the same
XML texts plain (*.xml), which the target also feeds to the reader inside a stream of its own."""
import base64
import os
import struct
import zlib

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "library_reader")


def png(w, h, claim=None):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    cw, ch = claim or (w, h)
    raw = b"".join(b"\x00" + bytes((40 * x) & 255 for x in range(w * 3)) for _ in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", cw, ch, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def b64(data, width=76, eol="\r\n"):
    s = base64.b64encode(data).decode()
    return "".join(s[i:i + width] + eol for i in range(0, len(s), width))


def lib(body, attrs='Version="1.0" Created="2014-03-07T09:05:03+01:00" Name="Seed" Description="" Id="77"'):
    return '<?xml version="1.0" encoding="UTF-8"?>\r\n<Kvolib %s>%s</Kvolib>\r\n' % (attrs, body)


def typ(i, name, group, image):
    return ('<Type Id="%s"><Name>%s</Name><Description></Description><Group>%s</Group><Image>%s</Image></Type>'
            % (i, name, group, image))


seeds = {
    "valid.kvl": lib('<Groups Number="2"><Group Name="Default"></Group><Group Name="Racks"></Group></Groups>'
                     '<Types Number="2">' + typ(5, "rack &amp; shelf", "Racks", b64(png(2, 2))) +
                     typ(6, "no picture", "Default", "") + "</Types>"),
    "empty.kvl": lib('<Groups Number="0"></Groups><Types Number="0"></Types>'),
    "odd_ids.kvl": lib("<Types>" + typ("65537", "big", "G", b64(png(1, 1), 60, "\n")) + typ("0", "zero", "G", "") +
                       typ("x", "text", "G", "!!!") + '<Type Id="3"/></Types>', 'Id="70000"'),
    "huge_picture.kvl": lib("<Types>" + typ(1, "huge", "G", b64(png(1, 1, (100000, 100000)))) + "</Types>"),
    "foreign_root.kvl": '<?xml version="1.0"?><Project Id="1"><Types/></Project>',
    "bad_xml.kvl": "<Kvolib Id='1'><Types><Type></Kvolib>",
}
os.makedirs(here, exist_ok=True)
for name, text in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(zlib.compress(text.encode(), 9))
    if name != "valid.kvl":  # plain_xml.kvl holds that one
        with open(os.path.join(here, name[:-len(".kvl")] + ".xml"), "wb") as f:
            f.write(text.encode())
with open(os.path.join(here, "plain_xml.kvl"), "wb") as f:
    f.write(seeds["valid.kvl"].encode())
with open(os.path.join(here, "cut_short.kvl"), "wb") as f:
    f.write(zlib.compress(seeds["valid.kvl"].encode(), 9)[:40])
