"""The drawing that a model file gives, decoded here on its own from the model's bytes.

A second, plain reading of the rules of docs/format.md, sharing no code with the converter: the
scan from offset 6000 over passes with a window of 2048 bytes (zeros past the file's end, and a
pass with less than an opcode word steps on), the record table, the vertex table of 400 slots in
single-precision whole numbers, the layer and pen records and the face records. drawing_of gives
the DXF bytes, which must be the converter's byte for byte.
"""

SCAN_START = 6000
WINDOW = 2048

# opcode: (guard byte, guard value, size, count byte and bytes per count, what it does)
RECORDS = {
    0x2A: (0, 0, 14, (2, 2), "faces"), 0x1A: (0, 0, 6, (4, 6), "list-1a"),
    0x0D: (0, 0, 4, None, None), 0x0F: (0, 0, 4, None, "move"), 0x10: (0, 0, 4, None, "line"),
    0x18: (0, 0, 24, None, None), 0x22: (0, 0, 2, None, None), 0x23: (0, 0, 4, None, None),
    0x24: (0, 0, 10, None, "view-24"), 0x25: (0, 0, 14, None, None),
    0x29: (0, 0, 6, (4, 12), "list-29"), 0x38: (0, 0, 2, None, None),
    0x39: (0, 0, 8, None, "view-39"), 0x3E: (0, 0, 14, (2, 2), "face-3e"),
    0x43: (0, 0, 26, None, None), 0x46: (0, 0, 22, None, None),
    0x48: (2, 0xFF, 28, None, None), 0x50: (3, 0xF0, 4, None, None),
    0x51: (3, 0xF0, 4, None, None), 0x52: (3, 0xF0, 4, None, None),
    0x7A: (0, 0, 14, (2, 6), "faces"),
}
VIEW_24 = {0x52: 500, 0x5A: 501, 0x54: 502, 0x62: 503, 0x6C: 500, 0x74: 501, 0x6E: 502,
           0x7C: 503}
VIEW_39 = {0x5C: 502, 0x5E: 503, 0x76: 502, 0x78: 503}  # with the look-ahead byte 0x29


def signed(byte):
    return byte - 256 if byte >= 0x80 else byte


def drawing_of(model):
    lines = ["0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"]
    x, y, z = [0.0] * 400, [0.0] * 400, [0.0] * 400
    layer = pen = 0
    position = SCAN_START

    def point(slot, digit):
        lines.extend([f"1{digit}", "%f" % x[slot], f"2{digit}", "%f" % y[slot],
                      f"3{digit}", "%f" % z[slot]])

    def face(*corners):
        lines.extend(["0", "3DFACE", "8", str(layer), "62", "1"])
        for digit, slot in enumerate(corners):
            point(slot, digit)

    while position < len(model):
        window = model[position + 1:position + 1 + WINDOW]
        record = RECORDS.get(window[0]) if len(window) >= 2 else None
        window += bytes(WINDOW - len(window))
        if record is None or window[1] != 0 or (record[0] and window[record[0]] != record[1]):
            # Every position before the next zero byte that could be a window byte 1 starts
            # no record: the scan steps over them one by one.
            zero = model.find(0, position + 3)
            position = max(position + 1, (zero if zero >= 0 else len(model)) - 2)
            continue
        _, _, size, counted, does = record
        if counted:
            size += counted[1] * window[counted[0]]
        if does in ("list-1a", "list-29"):
            layer = position
            for i in range(window[4]):
                if does == "list-1a":
                    e = window[6 + 6 * i:12 + 6 * i]
                    # In floating point: a third coordinate of zero gives a y of negative zero.
                    x[i + 1] = float(signed(e[1])) * 256.0 + e[0]
                    y[i + 1] = -float(e[4]) - float(signed(e[5])) * 256.0
                    z[i + 1] = float(signed(e[3])) * 256.0 + e[2]
                else:
                    # From the file's own bytes, also past the window.
                    at = position + 1 + 6 + 12 * i
                    e = model[at:at + 6] + bytes(6)
                    x[i + 1] = float(e[0] + 256 * signed(e[1]))
                    y[i + 1] = float(-(e[4] + 256 * signed(e[5])))
                    z[i + 1] = float(e[2] + 256 * signed(e[3]))
        elif does == "move":
            pen = window[2]
        elif does == "line":
            lines.extend(["0", "LINE", "8", str(layer)])
            point(pen, 0)
            point(window[2], 1)
            pen = window[2]
        elif does == "view-24":
            layer = VIEW_24.get(window[4], layer)
        elif does == "view-39":
            if window[8] == 0x29:
                layer = VIEW_39.get(window[4], layer)
        elif does in ("faces", "face-3e"):
            count, stride = window[2], counted[1]
            k = [window[14 + stride * i] for i in range(count)]
            if count == 3:
                face(k[0], k[1], k[2], k[0])
            elif count == 4 and does == "faces":
                face(k[0], k[1], k[2], k[3])
            elif count == 4:
                face(k[0], k[1], k[2], k[0])
                face(k[0], k[2], k[3], k[0])
            elif count > 4 and does == "faces":
                for j in range(2, count):
                    face(k[0], k[j - 1], k[j], k[0])
            elif count > 4:
                lines.extend(["0", "POLYLINE", "8", str(layer), "66", "1", "70", "9"])
                for slot in k:
                    lines.extend(["0", "VERTEX", "8", str(layer)])
                    point(slot or 1, 0)
                lines.extend(["0", "SEQEND", "8", "0"])
        position += size
    lines.extend(["0", "ENDSEC", "0", "EOF"])
    return ("\r\n".join(lines) + "\r\n").encode()


def first_difference(got, wanted):
    """Where two drawings part, with the lines around it, or None when they are the same."""
    if got == wanted:
        return None
    at = next((i for i, (a, b) in enumerate(zip(got, wanted)) if a != b),
              min(len(got), len(wanted)))
    line = got[:at].count(b"\n") + 1
    return (f"line {line} differs from the drawing decoded on its own: "
            f"{got[max(0, at - 40):at + 40]!r} for {wanted[max(0, at - 40):at + 40]!r}")
