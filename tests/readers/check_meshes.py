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
- assimp (assimp info) reads as many faces as the rule gives, from each of the three files;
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
            stl = mesh_files.read_stl(f.read())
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
    # Blender's glTF importer gives each primitive vertices of its own (the positions its indices
    # name) and, as for the STL, keeps one of each set of faces with the same corners.
    glb_blender = {f"layer {layer}": {"vertices": len({p for item in t for p in item}) +
                                                  len({p for item in s for p in item}),
                                      "faces": len({frozenset(item) for item in t})}
                   for layer, (t, s) in expected.items()}
    return None, {"layers": counts, "welded": welded, "counts": rule_counts,
                  "glbBlender": glb_blender,
                  "box": box_of(points_of(expected)),
                  "triangles": len(triangles), "stlBox": box_of([p for t in triangles for p in t]),
                  "stlVertices": len({p for t in triangles for p in t}),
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


def check_assimp(base, want):
    problems = []
    for kind in FORMATS:
        run = subprocess.run(["assimp", "info", f"{base}.{kind}"], capture_output=True, text=True,
                             timeout=120)
        faces = re.search(r"^Faces:\s+(\d+)", run.stdout, re.M)
        wanted = want["triangles"] + (want["segments"] if kind != "stl" else 0)
        if want["triangles"] + want["segments"] == 0 or (kind == "stl" and not want["triangles"]):
            continue  # assimp refuses a file of nothing to show
        if run.returncode != 0 or faces is None or int(faces.group(1)) != wanted:
            problems.append(f"{base}.{kind}: assimp info reads {faces and faces.group(1)} faces "
                            f"for {wanted} ({run.stderr.strip()[-200:]})")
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
