#!/usr/bin/python3
"""Has two independent DXF readers take every drawing that the converter writes.

Converts each example model and a few hundred generated ones (make_models) with the built
converter, then for every drawing:
- its bytes are those of the drawing decoded on its own from the model (reference_drawing.py);
- reads the DXF text itself, as group code / value pairs: CR LF after every line, the frame,
  each entity's groups in their order, every coordinate in the "%f" form (six digits after the
  point) and a whole number, as vertex lists only hold whole numbers; for generated models, the
  entities per kind and layer that the model's records call for (its .counts file);
- ezdxf: readfile succeeds, the audit finds no error and fixes nothing, and what it reads back
  matches the text: the entities in order, kind and layer, each polyline closed (flag 1) and 3D
  (flag 8) with its vertices, and the coordinates of every entity of a sample;
- dxf2vrml (dime), a strict second parser: it exits 0, and the VRML it writes holds the faces
  that ezdxf read as 3DFACE entities, corner by corner, and the line segments of the LINE
  entities and of the closed polylines' edges, each as often as ezdxf read it.

Runs with Debian's /usr/bin/python3, which sees python3-ezdxf. Exits 77 (skipped) when a reader
is missing, unless the environment variable CI is set: then a missing reader fails the test.
"""

import argparse
import collections
import concurrent.futures
import importlib.util
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

import reference_drawing
from dxf_text import Problem, read_drawing

SKIPPED = 77

# Entities whose coordinates are compared one by one, per drawing; the rest are counted.
SAMPLE_SIZE = 40


def kind_counts(entities):
    counts = collections.Counter((e["kind"], e["layer"]) for e in entities)
    polylines = [(e["layer"], len(e["points"])) for e in entities if e["kind"] == "POLYLINE"]
    return counts, polylines


def check_counts_file(path, entities):
    """The entities per kind and layer, and the polylines' sizes, that the model's records call
    for, as make_models wrote them down."""
    wanted = collections.Counter()
    wanted_polylines = []
    with open(path) as f:
        for line in f:
            kind, layer, number = line.split()
            if kind == "VERTICES":
                wanted_polylines.append((layer, int(number)))
            else:
                wanted[(kind, layer)] = int(number)
    counts, polylines = kind_counts(entities)
    if counts != wanted:
        raise Problem(f"entities per kind and layer {dict(counts)}, "
                      f"the records call for {dict(wanted)}")
    if polylines != wanted_polylines:
        raise Problem(f"polylines (layer, vertices) {polylines}, "
                      f"the records call for {wanted_polylines}")


def check_ezdxf(path, entities, sample_seed):
    import ezdxf

    try:
        doc = ezdxf.readfile(path)
    except Exception as error:  # any refusal is the finding
        raise Problem(f"ezdxf.readfile refuses it: {type(error).__name__}: {error}")
    auditor = doc.audit()
    if auditor.has_errors or auditor.has_fixes:
        found = [e.message for e in auditor.errors] + [f.message for f in auditor.fixes]
        raise Problem(f"ezdxf's audit reports {found[:5]}")
    read = list(doc.modelspace())
    kinds = [(e.dxftype(), e.dxf.layer) for e in read]
    written = [(e["kind"], e["layer"]) for e in entities]
    if kinds != written:
        differ = [i for i, pair in enumerate(zip(kinds, written)) if pair[0] != pair[1]]
        first = differ[0] if differ else min(len(kinds), len(written))
        raise Problem(f"ezdxf reads {len(kinds)} entities, the text holds {len(written)}; "
                      f"from entity {first} on, ezdxf reads {kinds[first:first + 1]} "
                      f"where the text holds {written[first:first + 1]}")

    def points_of(entity):
        kind = entity.dxftype()
        if kind == "LINE":
            return [entity.dxf.start, entity.dxf.end]
        if kind == "3DFACE":
            return [entity.dxf.vtx0, entity.dxf.vtx1, entity.dxf.vtx2, entity.dxf.vtx3]
        return [v.dxf.location for v in entity.vertices]

    for entity, expected in zip(read, entities):
        if expected["kind"] == "POLYLINE":
            if not (entity.is_closed and entity.is_3d_polyline):
                raise Problem(f"ezdxf reads a polyline with flags {entity.dxf.flags}, "
                              "not closed and 3D")
            if len(entity.vertices) != len(expected["points"]):
                raise Problem(f"ezdxf reads {len(entity.vertices)} vertices, "
                              f"the text holds {len(expected['points'])}")
            if {v.dxf.layer for v in entity.vertices} - {expected["layer"]}:
                raise Problem("ezdxf reads a vertex on another layer than its polyline")
    chosen = range(len(read))
    if len(read) > SAMPLE_SIZE:
        chosen = sorted(random.Random(sample_seed).sample(range(len(read)), SAMPLE_SIZE))
    for index in chosen:
        got = [tuple(p) for p in points_of(read[index])]
        if got != entities[index]["points"]:
            raise Problem(f"entity {index} ({read[index].dxftype()}): ezdxf reads {got}, "
                          f"the text holds {entities[index]['points']}")
    return shapes_of(read)


def shapes_of(read):
    """What ezdxf read, as dxf2vrml shows it: the faces, each the list of its corners, and the
    line segments, each a pair of end points in either order, of the lines and of the closed
    polylines' edges. dxf2vrml writes a 3DFACE whose fourth corner repeats its third as a
    triangle, one whose fourth corner repeats its first with all four."""
    faces = collections.Counter()
    segments = collections.Counter()
    for entity in read:
        kind = entity.dxftype()
        if kind == "3DFACE":
            dxf = entity.dxf
            corners = [tuple(v) for v in (dxf.vtx0, dxf.vtx1, dxf.vtx2, dxf.vtx3)]
            if corners[3] == corners[2]:
                corners.pop()
            faces[tuple(corners)] += 1
        elif kind == "LINE":
            segments[frozenset((tuple(entity.dxf.start), tuple(entity.dxf.end)))] += 1
        else:
            points = [tuple(v.dxf.location) for v in entity.vertices]
            for start, end in zip(points, points[1:] + points[:1]):
                segments[frozenset((start, end))] += 1
    return faces, segments


VRML_NODE = re.compile(r"\b(IndexedFaceSet|IndexedLineSet)\b")
VRML_SHAPE = re.compile(r"Coordinate3\s*\{\s*point\s*\[([^\]]*)\]\s*\}\s*"
                        r"(IndexedFaceSet|IndexedLineSet)\s*\{\s*coordIndex\s*\[([^\]]*)\]")


def vrml_shapes(text):
    """The faces and line segments of dxf2vrml's VRML 1.0, in the form of shapes_of: each
    IndexedFaceSet or IndexedLineSet follows the Coordinate3 node of its points, and each -1
    of its coordIndex ends a face or a run of connected segments."""
    if not text.startswith("#VRML V1.0 ascii"):
        raise Problem("dxf2vrml wrote no VRML 1.0 file")
    shapes = VRML_SHAPE.findall(text)
    if len(shapes) != len(VRML_NODE.findall(text)):
        raise Problem("dxf2vrml wrote an indexed set without its Coordinate3 node before it")
    faces = collections.Counter()
    segments = collections.Counter()
    for points, node, indices in shapes:
        points = [tuple(float(v) for v in p.split()) for p in points.split(",") if p.strip()]
        run = []
        for index in (int(i) for i in indices.replace(",", " ").split()):
            if index >= 0:
                run.append(points[index])
                continue
            if node == "IndexedFaceSet":
                faces[tuple(run)] += 1
            else:
                for start, end in zip(run, run[1:]):
                    segments[frozenset((start, end))] += 1
            run = []
        if run:
            raise Problem(f"an {node} does not end its last index run with -1")
    return faces, segments


def check_dime(path, scratch, faces, segments):
    vrml = os.path.join(scratch, "drawing.wrl")
    run = subprocess.run(["dxf2vrml", path, "-o", vrml], capture_output=True, timeout=120)
    if run.returncode != 0:
        message = (run.stdout + run.stderr).decode(errors="replace").strip()
        raise Problem(f"dxf2vrml exits {run.returncode}: {message[:300]}")
    with open(vrml) as f:
        got_faces, got_segments = vrml_shapes(f.read())
    for what, got, wanted in (("faces", got_faces, faces),
                              ("line segments", got_segments, segments)):
        if got != wanted:
            extra = list((got - wanted).elements())[:1]
            lacking = list((wanted - got).elements())[:1]
            raise Problem(f"dxf2vrml writes {got.total()} {what}, ezdxf reads {wanted.total()}; "
                          f"only dxf2vrml has {extra}, only ezdxf {lacking}")


def check_model(converter, model):
    """Converts one model and has both readers take its drawing; returns the problem, if any."""
    name = os.path.basename(model)
    scratch = tempfile.mkdtemp(prefix="quelmor-readers-")
    try:
        shutil.copy(model, scratch)
        run = subprocess.run([converter, name], cwd=scratch, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
        if run.returncode != 0:
            message = run.stderr.decode(errors="replace")
            raise Problem(f"the converter exits {run.returncode}: {message}")
        drawing = os.path.join(scratch, name.split(".")[0] + ".dxf")
        with open(drawing, "rb") as f, open(model, "rb") as m:
            text = f.read()
            difference = reference_drawing.first_difference(
                text, reference_drawing.drawing_of(m.read()))
        if difference:
            raise Problem(difference)
        entities = read_drawing(text)
        counts = os.path.splitext(model)[0] + ".counts"
        if os.path.exists(counts):
            check_counts_file(counts, entities)
        faces, segments = check_ezdxf(drawing, entities, name)
        check_dime(drawing, scratch, faces, segments)
        return None
    except Problem as problem:
        return f"{name}: {problem}"
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def readers_missing():
    missing = []
    if importlib.util.find_spec("ezdxf") is None:
        missing.append("ezdxf (python3-ezdxf) for /usr/bin/python3")
    if shutil.which("dxf2vrml") is None:
        missing.append("dxf2vrml (dime)")
    return missing


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--converter", required=True)
    parser.add_argument("--make-models", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--seed", type=int, default=4)
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    args = parser.parse_args()

    missing = readers_missing()
    if missing:
        print("readers not installed: " + ", ".join(missing) +
              " (tools/install-deps installs them)")
        return 1 if os.environ.get("CI") else SKIPPED

    converter = os.path.abspath(args.converter)
    generated = tempfile.mkdtemp(prefix="quelmor-models-")
    try:
        subprocess.run([args.make_models, str(args.seed), str(args.count), generated], check=True)
        models = sorted(os.path.join(args.examples, n) for n in os.listdir(args.examples)
                        if n.endswith(".mdl"))
        models += sorted(os.path.join(generated, n) for n in os.listdir(generated)
                         if n.endswith(".mdl"))
        with concurrent.futures.ProcessPoolExecutor(args.jobs) as pool:
            problems = [p for p in pool.map(check_model, [converter] * len(models), models) if p]
    finally:
        shutil.rmtree(generated, ignore_errors=True)
    for problem in problems:
        print("FAIL: " + problem)
    print(f"{len(models) - len(problems)} of {len(models)} drawings taken by ezdxf and dxf2vrml "
          f"(seed {args.seed})")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
