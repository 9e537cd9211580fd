"""Run inside Blender (blender -b --factory-startup --python blender_import.py -- FILE...):
imports each GLB, OBJ or STL file into an empty scene with Blender's own importers and prints, on
one line after "RESULT ", a JSON object keyed by path: per mesh object its vertices and faces."""

import json
import sys

import bpy
import numpy

# Debian 12's Blender (3.4) has its glTF importer call numpy.bool, an alias that Debian's numpy
# (1.24) no longer has; it meant the built-in bool.
if not hasattr(numpy, "bool"):
    numpy.bool = bool

results = {}
for path in sys.argv[sys.argv.index("--") + 1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    if path.endswith(".glb"):
        bpy.ops.import_scene.gltf(filepath=path)
    elif path.endswith(".obj"):
        bpy.ops.wm.obj_import(filepath=path)
    else:
        bpy.ops.import_mesh.stl(filepath=path)
    results[path] = {o.name: {"vertices": len(o.data.vertices), "faces": len(o.data.polygons)}
                     for o in bpy.data.objects if o.type == "MESH"}
print("RESULT " + json.dumps(results))
