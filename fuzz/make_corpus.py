#!/usr/bin/env python3
"""Writes the small seed fonts of fuzz/corpus/: minimal sfnt files that reach every reader of the
font library (simple and composite glyphs, cmap formats 0, 4 and 6, kerning, names)."""
import os
import struct
import sys


def sfnt(tables):
    tags = sorted(tables)
    n = len(tags)
    out = struct.pack('>IHHHH', 0x00010000, n, 16, 0, 0)
    offset = 12 + 16 * n
    body = b''
    for t in tags:
        data = tables[t]
        out += struct.pack('>4sIII', t.encode('latin1'), 0, offset + len(body), len(data))
        body += data + b'\0' * (-len(data) % 4)
    return out + body


def head(upem=1000, loc_format=0):
    return struct.pack('>IIIIHH16shhhhHHhhh', 0x10000, 0x10000, 0, 0x5F0F3CF5, 0, upem, b'\0' * 16,
                       0, -200, 800, 900, 0, 8, 2, loc_format, 0)


def maxp(num_glyphs):
    return struct.pack('>IH', 0x10000, num_glyphs) + b'\0' * 26


def hhea(num_hmetrics):
    return struct.pack('>I', 0x10000) + b'\0' * 30 + struct.pack('>H', num_hmetrics)


def simple_glyph(contours):
    """contours: list of lists of (x, y, on)."""
    pts = [p for c in contours for p in c]
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    out = struct.pack('>hhhhh', len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for c in contours:
        end += len(c)
        out += struct.pack('>H', end)
    out += struct.pack('>H', 0)
    out += bytes(1 if p[2] else 0 for p in pts)
    px = py = 0
    xb = yb = b''
    for x, y, _ in pts:
        xb += struct.pack('>h', x - px)
        yb += struct.pack('>h', y - py)
        px, py = x, y
    return out + xb + yb


def composite_glyph(components, box=(0, 0, 500, 700)):
    out = struct.pack('>hhhhh', -1, *box)
    for i, (index, dx, dy, scale) in enumerate(components):
        flags = 0x0001 | 0x0002 | (0x0020 if i + 1 < len(components) else 0)
        extra = b''
        if scale is not None:
            flags |= 0x0008
            extra = struct.pack('>h', int(scale * 16384))
        out += struct.pack('>HHhh', flags, index, dx, dy) + extra
    return out


def name_table(strings):
    records = b''
    storage = b''
    for nid, s in strings:
        data = s.encode('utf-16-be')
        records += struct.pack('>HHHHHH', 3, 1, 0x0409, nid, len(data), len(storage))
        storage += data
    return struct.pack('>HHH', 0, len(strings), 6 + len(records)) + records + storage


def cmap_format4(segments):
    """segments: (start, end, delta); a final 0xFFFF segment is added."""
    segments = segments + [(0xFFFF, 0xFFFF, 1)]
    n = len(segments)
    sub = struct.pack('>HHHHHHH', 4, 16 + 8 * n, 0, 2 * n, 0, 0, 0)
    sub += b''.join(struct.pack('>H', s[1]) for s in segments) + b'\0\0'
    sub += b''.join(struct.pack('>H', s[0]) for s in segments)
    sub += b''.join(struct.pack('>h', s[2]) for s in segments)
    sub += b'\0\0' * n
    return sub


def cmap(subtables):
    """subtables: list of (platform, encoding, data)."""
    out = struct.pack('>HH', 0, len(subtables))
    offset = 4 + 8 * len(subtables)
    body = b''
    for p, e, data in subtables:
        out += struct.pack('>HHI', p, e, offset + len(body))
        body += data
    return out + body


def kern(pairs, coverage=0x0001):
    sub = struct.pack('>HHHHHHH', 0, 14 + 6 * len(pairs), coverage, len(pairs), 0, 0, 0)
    sub += b''.join(struct.pack('>HHh', *p) for p in pairs)
    return struct.pack('>HH', 0, 1) + sub


def font(glyphs, cmap_table, kern_table=None, loc_format=0):
    glyf = b''
    loca = []
    for g in glyphs:
        loca.append(len(glyf))
        glyf += g + b'\0' * (len(g) % 2)
    loca.append(len(glyf))
    if loc_format == 0:
        loca_data = b''.join(struct.pack('>H', o // 2) for o in loca)
    else:
        loca_data = b''.join(struct.pack('>I', o) for o in loca)
    hmtx = b''.join(struct.pack('>Hh', 600, 0) for _ in glyphs)
    tables = {
        'head': head(loc_format=loc_format), 'maxp': maxp(len(glyphs)), 'hhea': hhea(len(glyphs)),
        'hmtx': hmtx, 'loca': loca_data, 'glyf': glyf, 'cmap': cmap_table,
        'name': name_table([(0, 'Copyright'), (1, 'Seed'), (4, 'Seed Regular'), (5, 'Version 1.0')]),
    }
    if kern_table is not None:
        tables['kern'] = kern_table
    return sfnt(tables)


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    square = simple_glyph([[(0, 0, 1), (0, 700, 1), (500, 700, 1), (500, 0, 1)]])
    curve = simple_glyph([[(0, 0, 1), (250, 700, 0), (500, 0, 1)], [(100, 100, 1), (400, 100, 1), (250, 300, 0)]])
    glyphs = [square, b'', curve, composite_glyph([(2, 0, 0, None), (0, 50, -20, None)]),
              composite_glyph([(3, 10, 10, 0.5), (2, -5, 0, None)])]
    f4 = cmap([(3, 1, cmap_format4([(32, 32, -31), (65, 68, -63)]))])
    f0 = cmap([(1, 0, struct.pack('>HHH', 0, 262, 0) + bytes([0] * 65 + [2, 3, 4] + [0] * 188))])
    f6 = cmap([(3, 1, struct.pack('>HHHHH', 6, 16, 0, 65, 3) + struct.pack('>HHH', 2, 3, 4))])
    seeds = {
        'seed-format4-kern.ttf': font(glyphs, f4, kern([(2, 3, -40), (3, 2, 25)])),
        'seed-format0-long-loca.ttf': font(glyphs, f0, loc_format=1),
        'seed-format6.ttf': font(glyphs, f6, kern([(2, 2, -10)], coverage=0x0003)),
        'seed-minimal.ttf': font([square], f4),
    }
    for name, data in seeds.items():
        with open(os.path.join(out_dir, name), 'wb') as fh:
            fh.write(data)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), 'corpus'))
