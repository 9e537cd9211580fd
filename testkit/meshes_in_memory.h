// Runs the conversion over a model held in memory with the mesh writers on its entity observer,
// and keeps every mesh file as the command line writes it: what the tests compare the built
// program's files with, and what the benchmarks and the fuzz target drive.
#ifndef QUELMOR_TESTKIT_MESHES_IN_MEMORY_H_
#define QUELMOR_TESTKIT_MESHES_IN_MEMORY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "memory_io.h"
#include "mesh/glb_writer.h"
#include "mesh/mesh_model.h"
#include "mesh/obj_writer.h"
#include "mesh/stl_stream.h"
#include "model/convert_model.h"

namespace quelmor::test {

struct MeshFiles {
  std::string glb;
  std::string obj;
  std::string mtl;
  std::string stl;
  MeshCounts counts;
  bool glbFits = true;
};

inline std::string MeshGenerator() {
  return std::string("quelmor ") + QUELMOR_VERSION;
}

// `library` is the MTL's name as the OBJ gives it.
inline MeshFiles MeshesInMemory(const std::vector<std::uint8_t>& model,
                                const std::string& library = "m.mtl") {
  MeshFiles files;
  OutputWriter stl_out{.sink = StringSink(files.stl)};
  StlStream stl{.out = &stl_out};
  MeshModel meshes{.keepLayers = true, .stl = &stl};
  BeginStl(stl);
  MemoryInput input{.data = model.data(), .size = model.size()};
  ConvertModel(
      MemorySource(input),
      ConversionSinks{.dxf = {}, .trace = {}, .console = {}, .observer = ObserveMesh(meshes)});
  FlushWriter(stl_out);
  const auto header = StlHeader(stl, MeshGenerator());
  files.stl.replace(0, header.size(), header.data(), header.size());
  const auto write = [](std::string& into, auto&& writer) {
    OutputWriter out{.sink = StringSink(into)};
    writer(out);
    FlushWriter(out);
  };
  write(files.glb,
        [&](OutputWriter& out) { files.glbFits = WriteGlb(meshes, out, MeshGenerator()); });
  write(files.obj, [&](OutputWriter& out) { WriteObj(meshes, out, library, MeshGenerator()); });
  write(files.mtl, [&](OutputWriter& out) { WriteMtl(meshes, out, MeshGenerator()); });
  files.counts = meshes.counts;
  return files;
}

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_MESHES_IN_MEMORY_H_
