"""The mesh files read back on their own, and what they must hold by the drawing's rule.

Independent of the converter's code: the drawing is read from its DXF text (dxf_text.py); the
rule (per layer, each 3DFACE c0..c3 gives (c0, c1, c2) and (c0, c2, c3), each dropped when two
corners are equal; each LINE a segment, each closed POLYLINE its edges with the closing one;
segments of no length dropped) is applied here; GLB, OBJ and STL are parsed from their bytes.
"""

import json
import math
import re
import struct

from dxf_text import Problem


def by_rule(entities):
    """The meshes that the rule gives the drawing's entities (dxf_text.read_drawing): {layer:
    (triangles, segments)} in the order of each layer's first entity, all triangles in drawing
    order, and the counts kept and dropped."""
    layers = {}
    every_triangle = []
    counts = {"triangles_kept": 0, "triangles_dropped": 0, "segments_kept": 0,
              "segments_dropped": 0}

    def triangle(layer, a, b, c):
        if a == b or b == c or a == c:
            counts["triangles_dropped"] += 1
            return
        counts["triangles_kept"] += 1
        layers[layer][0].append((a, b, c))
        every_triangle.append((a, b, c))

    def segment(layer, a, b):
        if a == b:
            counts["segments_dropped"] += 1
            return
        counts["segments_kept"] += 1
        layers[layer][1].append((a, b))

    for entity in entities:
        kind, layer, points = entity["kind"], entity["layer"], entity["points"]
        layers.setdefault(layer, ([], []))
        if kind == "3DFACE":
            triangle(layer, points[0], points[1], points[2])
            triangle(layer, points[0], points[2], points[3])
        elif kind == "LINE":
            segment(layer, points[0], points[1])
        else:
            for i, point in enumerate(points):
                segment(layer, point, points[(i + 1) % len(points)])
    return layers, every_triangle, counts


def page_colour(index):
    """The colour that the page's view gives the layer at `index` among all the drawing's layers
    (web/src/view_pieces.js: three's Color.setHSL((index * 0.618034) % 1, 0.7, 0.55) in its
    linear working space), as red, green and blue, in the same steps of double precision."""
    hue = math.fmod(math.fmod(index * 0.618034, 1) + 1, 1)
    p = 0.55 + 0.7 - 0.55 * 0.7
    q = 2 * 0.55 - p

    def channel(t):
        t = t + 1 if t < 0 else t - 1 if t > 1 else t
        if t < 1 / 6:
            return q + (p - q) * 6 * t
        if t < 1 / 2:
            return p
        if t < 2 / 3:
            return q + (p - q) * 6 * (2 / 3 - t)
        return q

    return [channel(hue + 1 / 3), channel(hue), channel(hue - 1 / 3)]


def y_up(point):
    """The drawing's (x, y, z) in glTF's and OBJ's axes, zeros positive."""
    x, y, z = point
    return (x + 0.0, z + 0.0, -y + 0.0)


def in_y_up(layers):
    return {layer: ([tuple(map(y_up, t)) for t in tris], [tuple(map(y_up, s)) for s in segs])
            for layer, (tris, segs) in layers.items() if tris or segs}


def check_welded(positions, what):
    if len(set(positions)) != len(positions):
        raise Problem(f"{what}: a position is there twice")


def read_glb(data):
    """{layer: (triangles, segments)} in node order and {layer: colour}, after checking the
    container, every view and accessor in bounds, the bounds, the welding, the width of the
    indices and that every material is double-sided and opaque."""
    magic, version, length = struct.unpack_from("<III", data, 0)
    if magic != 0x46546C67 or version != 2 or length != len(data):
        raise Problem("GLB header")
    json_length, json_type = struct.unpack_from("<II", data, 12)
    if json_type != 0x4E4F534A or json_length % 4:
        raise Problem("GLB JSON chunk")
    gltf = json.loads(data[20:20 + json_length])
    bin_chunk = b""
    if 20 + json_length < len(data):
        bin_length, bin_type = struct.unpack_from("<II", data, 20 + json_length)
        if bin_type != 0x004E4942 or 28 + json_length + bin_length != len(data):
            raise Problem("GLB BIN chunk")
        bin_chunk = data[28 + json_length:]
        if gltf["buffers"][0]["byteLength"] != bin_length:
            raise Problem("buffer length")
    if not gltf["asset"].get("generator", "").startswith("quelmor "):
        raise Problem("asset.generator")

    def values(index):
        accessor = gltf["accessors"][index]
        view = gltf["bufferViews"][accessor["bufferView"]]
        form = {5126: "f", 5123: "H", 5125: "I"}[accessor["componentType"]]
        width = 3 if accessor["type"] == "VEC3" else 1
        start = view.get("byteOffset", 0) + accessor.get("byteOffset", 0)
        size = struct.calcsize(form) * width * accessor["count"]
        if start + size > len(bin_chunk) or size > view["byteLength"]:
            raise Problem(f"accessor {index} outside its view or the buffer")
        flat = struct.unpack_from(f"<{width * accessor['count']}{form}", bin_chunk, start)
        if width == 1:
            return list(flat)
        return [tuple(flat[i:i + 3]) for i in range(0, len(flat), 3)]

    layers = {}
    colours = {}
    for node in gltf.get("nodes", []):
        if not node["name"].startswith("layer "):
            raise Problem(f"node {node['name']!r}")
        layer = node["name"][len("layer "):]
        tris, segs = [], []
        for primitive in gltf["meshes"][node["mesh"]]["primitives"]:
            index = primitive["attributes"]["POSITION"]
            positions = values(index)
            check_welded(positions, f"layer {layer}")
            accessor = gltf["accessors"][index]
            for axis in range(3):
                if accessor["min"][axis] != min(p[axis] for p in positions) or \
                        accessor["max"][axis] != max(p[axis] for p in positions):
                    raise Problem(f"layer {layer}: bounds")
            indices_accessor = gltf["accessors"][primitive["indices"]]
            wanted = 5123 if len(positions) <= 65535 else 5125
            if indices_accessor["componentType"] != wanted:
                raise Problem(f"layer {layer}: indices of the wrong width")
            indices = values(primitive["indices"])
            per = {4: 3, 1: 2}[primitive["mode"]]
            items = [tuple(positions[i] for i in indices[k:k + per])
                     for k in range(0, len(indices), per)]
            (tris if per == 3 else segs).extend(items)
            material = gltf["materials"][primitive["material"]]
            colour = material["pbrMetallicRoughness"]["baseColorFactor"]
            if material.get("doubleSided") is not True or colour[3] != 1 or \
                    colours.setdefault(layer, colour[:3]) != colour[:3]:
                raise Problem(f"layer {layer}: material {material}")
        layers[layer] = (tris, segs)
    return layers, colours


PLAIN_DECIMAL = re.compile(r"-?(0|[1-9][0-9]*)(\.[0-9]*[1-9])?")


def read_obj(text, mtl_text):
    """{layer: (triangles, segments)} in object order and {layer: its material's Kd}, after
    checking welding per object, that every number is a plain decimal, that faces and lines use
    their own object's vertices and that every material used is in the library."""
    materials = {}
    for line in mtl_text.splitlines():
        word, _, rest = line.partition(" ")
        if word == "newmtl":
            material = materials.setdefault(rest, {})
        elif word == "Kd":
            material["Kd"] = [float(v) for v in rest.split(" ")]
    vertices = []
    layers = {}
    current = None
    first_vertex = {}
    for line in text.splitlines():
        word, _, rest = line.partition(" ")
        if word == "o":
            if not rest.startswith("layer "):
                raise Problem(f"object {rest!r}")
            current = rest[len("layer "):]
            layers[current] = ([], [])
            first_vertex[current] = len(vertices)
        elif word == "g":
            if rest != "layer " + current:
                raise Problem(f"group {rest!r} in the object of layer {current}")
        elif word == "usemtl":
            if rest not in materials or rest != "layer_" + current:
                raise Problem(f"material {rest!r}")
        elif word == "v":
            numbers = rest.split(" ")
            if len(numbers) != 3 or not all(PLAIN_DECIMAL.fullmatch(v) for v in numbers):
                raise Problem(f"OBJ line {line!r}")
            vertices.append(tuple(float(v) for v in numbers))
        elif word in ("f", "l"):
            used = [int(i) - 1 for i in rest.split()]
            if not all(first_vertex[current] <= i < len(vertices) for i in used):
                raise Problem(f"OBJ line {line!r}: a vertex of another object")
            items = tuple(vertices[i] for i in used)
            layers[current][0 if word == "f" else 1].append(items)
        elif word not in ("#", "mtllib"):
            raise Problem(f"OBJ line {line!r}")
    starts = list(first_vertex.values()) + [len(vertices)]
    for layer, start, end in zip(first_vertex, starts, starts[1:]):
        check_welded(vertices[start:end], f"layer {layer}")
    return layers, {layer: materials[f"layer_{layer}"].get("Kd") for layer in layers}


def read_stl(data):
    """The triangles in order and their normals as written, after checking the header, the count
    and each unit normal."""
    if data[:5] == b"solid" or b"quelmor" not in data[:80]:
        raise Problem("STL header")
    (count,) = struct.unpack_from("<I", data, 80)
    if len(data) != 84 + 50 * count:
        raise Problem("STL size")
    triangles = []
    normals = []
    for i in range(count):
        values = struct.unpack_from("<12fH", data, 84 + 50 * i)
        normal = values[0:3]
        a, b, c = values[3:6], values[6:9], values[9:12]
        u = [b[k] - a[k] for k in range(3)]
        v = [c[k] - a[k] for k in range(3)]
        n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        length = math.sqrt(sum(x * x for x in n))
        want = tuple(x / length for x in n) if length > 0 else (0.0, 0.0, 0.0)
        if any(abs(normal[k] - want[k]) > 1e-6 for k in range(3)):
            raise Problem(f"STL triangle {i}: normal {normal} for {want}")
        triangles.append((a, b, c))
        normals.append(normal)
    return triangles, normals
