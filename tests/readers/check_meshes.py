#!/usr/bin/python3
"""Has the mesh files of every model read back on their own and by real readers.

Converts the example models and some generated ones (make_models) with --format dxf,glb,obj,stl,
then for every model:
- reads its drawing's DXF text, applies the rule to it (mesh_files.py), and compares triangle for
  triangle and segment for segment, per layer and in order, with the GLB and the OBJ read from
  their bytes (Y up: the drawing's X, Z, -Y) and with the STL (Z up, every triangle in drawing
  order, each normal of unit length from the corner order, or zero); positions are welded per
  layer, the GLB's bounds and index widths are right, the OBJ's numbers plain decimals; each
  layer's material has the colour that the page's view gives it; the report's counts, kept and
  dropped, are the rule's;
- the Khronos glTF validator finds no error and no warning in the GLB, and three's loaders find
  per layer the triangles and segments of the rule, within its bounding box (read_meshes.mjs);
- assimp (`assimp info`, with its post-processing) reads from the GLB and the OBJ, per layer and
  in order, a mesh of its triangles and one of its segments, each with the rule's count and as many
  vertices as positions it names, and from the STL one mesh of every triangle, of one vertex per
  position up to one per position and normal; in each file the rule's box in that file's axes, to
  the six decimals that assimp prints;
- Blender, headless, imports the GLB, the OBJ and the STL of the examples and of a few generated
  models: one object per layer, each with its triangles and welded vertices (the cube's 8; from
  the GLB, each primitive's own vertices and one of each set of faces with the same corners).

Exits 77 (skipped) when a reader is missing, unless the environment variable CI is set.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import dxf_text
import mesh_files

SKIPPED = 77
HERE = os.path.dirname(os.path.abspath(__file__))
FORMATS = ("glb", "obj", "stl")
BLENDER_MODELS = 8  # generated models that Blender imports too, beside the examples


def readers_missing():
    missing = [tool for tool in ("node", "assimp", "blender") if shutil.which(tool) is None]
    for package in ("gltf-validator", "three"):
        if not os.path.isdir(os.path.join(HERE, "node_modules", package)):
            missing.append(f"{package} (npm ci in tests/readers)")
    return missing


def points_of(layers):
    return [p for tris, segs in layers.values() for item in tris + segs for p in item]


def box_of(points):
    if not points:
        return None
    return [[min(p[k] for p in points) for k in range(3)], [max(p[k] for p in points) for k in range(3)]]


def check_model(base):
    """The model's files against its drawing; returns (problem or None, what readers must see)."""
    try:
        with open(base + ".dxf", "rb") as f:
            layers, triangles, counts = mesh_files.by_rule(dxf_text.read_drawing(f.read()))
        expected = mesh_files.in_y_up(layers)
        with open(base + ".glb", "rb") as f:
            glb, glb_colours = mesh_files.read_glb(f.read())
        with open(base + ".obj") as f, open(base + ".mtl") as m:
            obj_text = f.read()
            obj, obj_colours = mesh_files.read_obj(obj_text, m.read())
        # Each layer's place among all the drawing's layers, those with nothing kept too.
        order = list(layers)
        for name, colours in (("GLB", glb_colours), ("OBJ", obj_colours)):
            for layer, colour in colours.items():
                page = mesh_files.page_colour(order.index(layer))
                if colour != page:
                    raise mesh_files.Problem(f"{name} layer {layer}: colour {colour}, "
                                             f"the page's {page}")
        if f"mtllib {os.path.basename(base)}.mtl" not in obj_text.splitlines():
            raise mesh_files.Problem("the OBJ names no library beside it")
        with open(base + ".stl", "rb") as f:
            stl, stl_normals = mesh_files.read_stl(f.read())
        for name, got in (("GLB", glb), ("OBJ", obj)):
            if list(got) != list(expected):
                raise mesh_files.Problem(f"{name} layers {list(got)} for {list(expected)}")
            for layer in expected:
                if got[layer] != expected[layer]:
                    raise mesh_files.Problem(f"{name} layer {layer} differs from the drawing")
        if stl != triangles:
            raise mesh_files.Problem("STL triangles differ from the drawing's")
    except (mesh_files.Problem, OSError, ValueError, KeyError, IndexError) as problem:
        return f"{base}: {problem}", None
    rule_counts = {"triangles": {"kept": counts["triangles_kept"],
                                 "dropped": counts["triangles_dropped"]},
                   "segments": {"kept": counts["segments_kept"],
                                "dropped": counts["segments_dropped"]},
                   "segmentsNotInStl": counts["segments_kept"]}
    counts = {f"layer {layer}": {"triangles": len(t), "segments": len(s)}
              for layer, (t, s) in expected.items()}
    welded = {f"layer {layer}": len({p for item in t + s for p in item})
              for layer, (t, s) in expected.items()}
    # How many positions each layer's triangles, and its segments, name.
    named = {f"layer {layer}": (len({p for item in t for p in item}),
                                len({p for item in s for p in item}))
             for layer, (t, s) in expected.items()}
    # Blender's glTF importer gives each primitive vertices of its own (the positions its indices
    # name) and, as for the STL, keeps one of each set of faces with the same corners.
    glb_blender = {f"layer {layer}": {"vertices": sum(named[f"layer {layer}"]),
                                      "faces": len({frozenset(item) for item in t})}
                   for layer, (t, _) in expected.items()}
    return None, {"layers": counts, "welded": welded, "named": named, "counts": rule_counts,
                  "glbBlender": glb_blender,
                  "box": box_of(points_of(expected)),
                  "triangles": len(triangles), "stlBox": box_of([p for t in triangles for p in t]),
                  "stlVertices": len({p for t in triangles for p in t}),
                  "stlCornerNormals": len({(p, n) for t, n in zip(triangles, stl_normals)
                                           for p in t}),
                  "stlDistinctTriangles": len({frozenset(t) for t in triangles}),
                  "segments": sum(len(s) for _, s in expected.values())}


def check_node_readers(seen):
    problems = []
    paths = [f"{base}.{kind}" for base in seen for kind in FORMATS]
    results = {}
    for start in range(0, len(paths), 150):
        run = subprocess.run(["node", os.path.join(HERE, "read_meshes.mjs")] + paths[start:start + 150],
                             capture_output=True, text=True, timeout=600, cwd=HERE)
        if run.returncode != 0:
            return [f"read_meshes.mjs failed: {run.stderr.strip()[-400:]}"]
        results.update(json.loads(run.stdout))
    for base, want in seen.items():
        glb = results[base + ".glb"]
        if glb["validator"]["errors"] or glb["validator"]["warnings"]:
            problems.append(f"{base}.glb: the validator says {glb['validator']['messages']}")
        for kind in ("glb", "obj"):
            three = results[f"{base}.{kind}"]["three"]
            if three["objects"] != want["layers"] or three["box"] != want["box"]:
                problems.append(f"{base}.{kind}: three reads {three} for {want['layers']}")
        stl = results[base + ".stl"]["three"]
        if stl["objects"] != {"": {"triangles": want["triangles"], "segments": 0}} or \
                stl["box"] != want["stlBox"]:
            problems.append(f"{base}.stl: three reads {stl}")
    return problems


ASSIMP_MESH = re.compile(r"^ +\d+ \(.*\): \[(\d+) / \d+ / (\d+) \|(.*)\]$", re.M)
ASSIMP_NODE = re.compile(r"^[│├└╴ ]*(.*) \(mesh ([\d, ]+)\)$", re.M)
ASSIMP_POINT = re.compile(r"^(Minimum|Maximum) point +\((\S+) (\S+) (\S+)\)$", re.M)


def read_assimp_info(text):
    """The meshes that `assimp info` prints, each as (primitive types, faces, vertices), its
    nodes that hold meshes as (name, meshes) and its [minimum, maximum] point."""
    meshes = [(kinds.strip(), int(faces), int(vertices))
              for vertices, faces, kinds in ASSIMP_MESH.findall(text)]
    hierarchy = text.partition("\nNode hierarchy:\n")[2]
    nodes = [(name, [int(i) for i in indices.split(", ")])
             for name, indices in ASSIMP_NODE.findall(hierarchy)]
    box = [[float(v) for v in point[1:]] for point in ASSIMP_POINT.findall(text)]
    return meshes, nodes, box


def near_box(printed, box):
    # %f prints the single-precision value that assimp holds to six decimals, so to within half
    # of the last of them; that value is the rule's to within half a step of single precision.
    return len(printed) == 2 and all(abs(p - v) <= 5e-7 + abs(v) * 2 ** -24
                                     for got, wanted in zip(printed, box)
                                     for p, v in zip(got, wanted))


def check_assimp(base, want):
    """What assimp reads, with the post-processing that `assimp info` applies, against the rule:
    per layer its meshes' faces and vertices, and the file's box.

    That post-processing sorts by primitive type: a layer becomes a mesh of its triangles and one
    of its lines, as the GLB's primitives already are. Each layer's material has a colour of its
    own, so no two layers' materials merge, nor with them their meshes (assimp makes instances of
    and joins only meshes of one material). The drawing's coordinates are whole numbers, assimp
    joins only positions closer than 1e-5, and it gives every corner at one position the same
    smoothed normal (lines none): so each mesh has as many vertices as its faces name positions,
    from the GLB (whose accessor a layer's two primitives share) and the OBJ (whose `v` lines a
    layer's `f` and `l` lines share) alike. (It would split a mesh of over a million faces or
    vertices: no model here comes near.)"""

    def meshes_of(layer):
        faces, named = want["layers"][layer], want["named"][layer]
        return [mesh for mesh in (("triangle", faces["triangles"], named[0]),
                                  ("line", faces["segments"], named[1])) if mesh[1]]

    layers = list(want["layers"])
    wanted_nodes = {
        "glb": [(layer, meshes_of(layer)) for layer in layers],
        # assimp's OBJ reader ends an `o` name at its first space, so every layer's `o layer N`
        # is its one object "layer": it holds each layer's first mesh, in order (one per
        # material, its triangles or, with none, its segments); the `g layer N` of a layer with
        # both makes an object of its own, after that one, of the layer's segments.
        "obj": [("layer", [meshes_of(layer)[0] for layer in layers])] +
               [(layer, meshes_of(layer)[1:]) for layer in layers if len(meshes_of(layer)) == 2],
    }
    problems = []
    for kind in FORMATS:
        if want["triangles"] + want["segments"] == 0 or (kind == "stl" and not want["triangles"]):
            continue  # assimp refuses a file of nothing to show
        run = subprocess.run(["assimp", "info", f"{base}.{kind}"], capture_output=True, text=True,
                             timeout=120)
        meshes, nodes, box = read_assimp_info(run.stdout)
        if run.returncode != 0 or not meshes:
            problems.append(f"{base}.{kind}: assimp info reads nothing "
                            f"({run.stdout.strip()[-200:]} {run.stderr.strip()[-200:]})")
            continue
        if not near_box(box, want["stlBox"] if kind == "stl" else want["box"]):
            problems.append(f"{base}.{kind}: assimp's box {box} for "
                            f"{want['stlBox'] if kind == 'stl' else want['box']}")
        if kind == "stl":
            # One mesh of every triangle. assimp keeps each triangle's normal from the file, so
            # corners at one position stay apart where their normals differ (the cube's 24),
            # unless it finds a normal zero or all of them the same and smooths them instead:
            # from one vertex per position to one per position and normal.
            if len(meshes) != 1 or meshes[0][:2] != ("triangle", want["triangles"]) or \
                    not want["stlVertices"] <= meshes[0][2] <= want["stlCornerNormals"]:
                problems.append(f"{base}.stl: assimp reads {meshes} for {want['triangles']} "
                                f"triangles of {want['stlVertices']} to "
                                f"{want['stlCornerNormals']} vertices")
            continue
        got = [(name, [meshes[i] if i < len(meshes) else None for i in indices])
               for name, indices in nodes]
        if sorted(i for _, indices in nodes for i in indices) != list(range(len(meshes))) or \
                got != wanted_nodes[kind]:
            problems.append(f"{base}.{kind}: assimp reads {got} for {wanted_nodes[kind]}")
    return problems


def check_report(reports, seen):
    """Each model's counts in the report, kept and dropped, are the rule's."""
    entries = {os.path.splitext(output["path"])[0]: model["meshes"] for model in reports
               for output in model["outputs"] if output["kind"] == "drawing"}
    return [f"{base}: the report counts {entries.get(base)} for {want['counts']}"
            for base, want in seen.items() if entries.get(base) != want["counts"]]


def check_blender(seen):
    paths = [f"{base}.{kind}" for base in seen for kind in ("glb", "obj", "stl")]
    run = subprocess.run(["blender", "-b", "--factory-startup", "--python",
                          os.path.join(HERE, "blender_import.py"), "--"] + paths,
                         capture_output=True, text=True, timeout=900)
    line = next((l for l in run.stdout.splitlines() if l.startswith("RESULT ")), None)
    if line is None:
        return [f"blender imported nothing: {run.stdout[-400:]} {run.stderr[-400:]}"]
    results = json.loads(line[len("RESULT "):])
    problems = []
    for base, want in seen.items():
        layers = {name: {"vertices": want["welded"][name], "faces": counts["triangles"]}
                  for name, counts in want["layers"].items()}
        for kind, wanted in (("glb", want["glbBlender"]), ("obj", layers)):
            made = results[f"{base}.{kind}"]
            if made != wanted:
                problems.append(f"{base}.{kind}: Blender made {made} for {wanted}")
        stl = list(results[base + ".stl"].values())
        # Blender's mesh holds no two faces of the same corners: it keeps one of each.
        faces = want["stlDistinctTriangles"]
        if want["triangles"] and stl != [{"vertices": want["stlVertices"], "faces": faces}]:
            problems.append(f"{base}.stl: Blender made {stl}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--converter", required=True)
    parser.add_argument("--make-models", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--seed", type=int, default=5)
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    args = parser.parse_args()
    missing = readers_missing()
    if missing:
        print("readers not installed: " + ", ".join(missing) + " (tools/install-deps installs them)")
        return 1 if os.environ.get("CI") else SKIPPED

    scratch = tempfile.mkdtemp(prefix="quelmor-meshes-")
    try:
        generated = os.path.join(scratch, "models")
        os.mkdir(generated)
        subprocess.run([args.make_models, str(args.seed), str(args.count), generated], check=True)
        bases = []
        reports = []
        for name, folder in (("examples", args.examples), ("generated", generated)):
            out = os.path.join(scratch, name)
            report = os.path.join(scratch, name + ".json")
            subprocess.run([os.path.abspath(args.converter), "-q", "--format", "dxf,glb,obj,stl",
                            "--report", report, "-o", out, folder], check=True,
                           stdin=subprocess.DEVNULL, timeout=600)
            with open(report) as f:
                reports += json.load(f)["models"]
            bases += sorted(os.path.join(out, n[:-4]) for n in os.listdir(out) if n.endswith(".dxf"))
        with concurrent.futures.ProcessPoolExecutor(args.jobs) as pool:
            checked = list(pool.map(check_model, bases))
        problems = [problem for problem, _ in checked if problem]
        seen = {base: want for base, (_, want) in zip(bases, checked) if want}
        problems += check_report(reports, seen)
        problems += check_node_readers(seen)
        for base, want in seen.items():
            problems += check_assimp(base, want)
        examples = [b for b in seen if os.sep + "examples" + os.sep in b]
        generated_seen = [b for b in seen if b not in examples][:BLENDER_MODELS]
        problems += check_blender({b: seen[b] for b in examples + generated_seen})
        if "cube" not in {os.path.basename(b) for b in examples}:
            problems.append("the example cube was not among the models")
        elif seen[next(b for b in examples if b.endswith("cube"))]["stlVertices"] != 8:
            problems.append("the cube's STL has not 8 vertices")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for problem in problems:
        print("FAIL: " + problem)
    print(f"{len(bases)} models' meshes read back by the rule, the glTF validator, three, assimp "
          f"and (for {len(examples) + len(generated_seen)}) Blender: {len(problems)} problems "
          f"(seed {args.seed})")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
