"""The converter's DXF text read on its own, strictly, as group code / value pairs.

Every line ends in CR LF and is ASCII; the frame is the converter's (an empty HEADER, then the
ENTITIES section); each entity has its groups in the converter's order, every coordinate in the
"%f" form with six digits after the point and a whole number (vertex lists only hold whole
numbers), layers are decimal numbers, and the fixed groups hold their values. What does not
hold raises Problem.
"""

import re

PROLOGUE = ["0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"]
TRAILER = ["0", "ENDSEC", "0", "EOF"]

# The groups of each entity after its "0" group, as the converter writes them.
GROUPS = {
    "LINE": [8, 10, 20, 30, 11, 21, 31],
    "3DFACE": [8, 62, 10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33],
    "POLYLINE": [8, 66, 70],
    "VERTEX": [8, 10, 20, 30],
    "SEQEND": [8],
}
FIXED_VALUES = {62: "1", 66: "1", 70: "9"}
COORDINATE_CODES = {10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33}
COORDINATE = re.compile(r"-?(0|[1-9][0-9]*)\.000000")
INTEGER = re.compile(r"-?(0|[1-9][0-9]*)")
GROUP_CODE = re.compile(r"0|[1-9][0-9]*")


class Problem(Exception):
    pass


def read_lines(data):
    """The lines of a file whose every line ends in CR LF, and nothing after the last."""
    if not data.endswith(b"\r\n"):
        raise Problem("the file does not end with CR LF")
    lines = data[:-2].split(b"\r\n")
    for number, line in enumerate(lines, 1):
        if b"\r" in line or b"\n" in line:
            raise Problem(f"line {number} holds a CR or LF that is not part of a CR LF")
        if any(byte >= 0x80 for byte in line):
            raise Problem(f"line {number} is not ASCII")
    return [line.decode("ascii") for line in lines]


def read_entities(lines):
    """The entities of the drawing, read from the text alone: a list of dicts with kind, layer,
    points (x, y, z tuples) and, for a polyline, its vertices' layers and its SEQEND's layer."""
    if lines[: len(PROLOGUE)] != PROLOGUE:
        raise Problem(f"the drawing does not open with {PROLOGUE}")
    if lines[-len(TRAILER) :] != TRAILER:
        raise Problem(f"the drawing does not end with {TRAILER}")
    body = lines[len(PROLOGUE) : -len(TRAILER)]
    if len(body) % 2:
        raise Problem("the ENTITIES section has an odd number of lines")
    pairs = []
    for i in range(0, len(body), 2):
        code, value = body[i], body[i + 1]
        line = len(PROLOGUE) + i + 1
        if not GROUP_CODE.fullmatch(code):
            raise Problem(f"line {line}: {code!r} is no group code")
        code = int(code)
        if code in COORDINATE_CODES and not COORDINATE.fullmatch(value):
            raise Problem(f"line {line + 1}: coordinate {value!r} is not a whole number in %f")
        if code == 8 and not INTEGER.fullmatch(value):
            raise Problem(f"line {line + 1}: layer {value!r} is not a decimal number")
        if code in FIXED_VALUES and value != FIXED_VALUES[code]:
            raise Problem(f"line {line + 1}: group {code} holds {value!r}")
        pairs.append((code, value))

    entities = []
    polyline = None
    i = 0
    while i < len(pairs):
        code, kind = pairs[i]
        if code != 0 or kind not in GROUPS:
            raise Problem(f"group pair {i}: ({code}, {kind!r}) does not begin an entity")
        groups = pairs[i + 1 : i + 1 + len(GROUPS[kind])]
        if [c for c, _ in groups] != GROUPS[kind]:
            raise Problem(f"{kind} at group pair {i} has the groups {[c for c, _ in groups]}")
        i += 1 + len(groups)
        values = dict(groups)
        layer = values[8]
        digits = sorted({c % 10 for c in values if c in COORDINATE_CODES})
        points = [tuple(float(values[axis + d]) for axis in (10, 20, 30)) for d in digits]
        if kind in ("VERTEX", "SEQEND") and polyline is None:
            raise Problem(f"{kind} at group pair {i} outside a polyline")
        if kind == "VERTEX":
            polyline["points"].append(points[0])
            polyline["vertex_layers"].append(layer)
        elif kind == "SEQEND":
            polyline["seqend_layer"] = layer
            entities.append(polyline)
            polyline = None
        elif polyline is not None:
            raise Problem(f"{kind} at group pair {i} inside a polyline")
        elif kind == "POLYLINE":
            polyline = {"kind": kind, "layer": layer, "points": [], "vertex_layers": []}
        else:
            entities.append({"kind": kind, "layer": layer, "points": points})
    if polyline is not None:
        raise Problem("a polyline has no SEQEND")
    for entity in entities:
        if entity["kind"] == "POLYLINE":
            if set(entity["vertex_layers"]) - {entity["layer"]}:
                raise Problem("a polyline's vertices are not all on the polyline's layer")
            if entity["seqend_layer"] != "0":
                raise Problem("a SEQEND is not on layer 0")
    return entities


def read_drawing(data):
    """The entities of a drawing's bytes (read_entities of read_lines)."""
    return read_entities(read_lines(data))
