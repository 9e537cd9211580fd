// What every set of mesh files must satisfy, whatever the model: the GLB's header, chunks,
// views and accessors within their bounds and its indices naming positions that exist; the
// STL's size and count; the OBJ's faces and lines as many as the counts say, naming vertices
// that exist. Checked by the fuzz target on every input.
#ifndef QUELMOR_TESTKIT_MESH_INVARIANTS_H_
#define QUELMOR_TESTKIT_MESH_INVARIANTS_H_

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "meshes_in_memory.h"

namespace quelmor::test {

namespace mesh_detail {

inline std::uint32_t Word(const std::string& bytes, std::size_t at) {
  std::uint32_t word = 0;
  std::memcpy(&word, bytes.data() + at, 4);
  return word;
}

inline std::string CheckGlb(const std::string& glb, const MeshCounts& counts) {
  if (glb.size() < 20 || Word(glb, 0) != 0x46546C67U || Word(glb, 4) != 2 ||
      Word(glb, 8) != glb.size()) {
    return "GLB header";
  }
  const std::size_t json_length = Word(glb, 12);
  if (json_length % 4 != 0 || 20 + json_length > glb.size()) return "GLB JSON chunk";
  const auto json = nlohmann::json::parse(glb.substr(20, json_length), nullptr, false);
  if (json.is_discarded()) return "GLB JSON does not parse";
  std::size_t bin_length = 0;
  if (20 + json_length < glb.size()) {
    if (28 + json_length > glb.size()) return "GLB BIN chunk header";
    bin_length = Word(glb, 20 + json_length);
    if (28 + json_length + bin_length != glb.size()) return "GLB BIN chunk length";
  }
  const std::string bin = glb.substr(std::min(glb.size(), 28 + json_length));
  std::uint64_t triangles = 0;
  std::uint64_t segments = 0;
  for (const auto& mesh : json.value("meshes", nlohmann::json::array())) {
    for (const auto& primitive : mesh["primitives"]) {
      const auto& positions =
          json["accessors"][primitive["attributes"]["POSITION"].get<std::size_t>()];
      const auto& accessor = json["accessors"][primitive["indices"].get<std::size_t>()];
      const auto& view = json["bufferViews"][accessor["bufferView"].get<std::size_t>()];
      const auto& position_view = json["bufferViews"][positions["bufferView"].get<std::size_t>()];
      const std::size_t count = accessor["count"];
      const std::size_t width = accessor["componentType"] == 5123 ? 2 : 4;
      const std::size_t within = accessor.value("byteOffset", std::size_t{0});
      const std::size_t offset = view["byteOffset"].get<std::size_t>() + within;
      if (offset % 4 != 0 || within + count * width > view["byteLength"].get<std::size_t>() ||
          offset + count * width > bin.size()) {
        return "GLB indices outside their view or the buffer";
      }
      const std::size_t position_count = positions["count"];
      const std::size_t positions_within = positions.value("byteOffset", std::size_t{0});
      if (positions_within + 12 * position_count > position_view["byteLength"].get<std::size_t>() ||
          position_view["byteOffset"].get<std::size_t>() + positions_within + 12 * position_count >
              bin.size()) {
        return "GLB positions outside their view or the buffer";
      }
      for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t index = 0;
        std::memcpy(&index, bin.data() + offset + i * width, width);
        if (index >= position_count) return "GLB index past its positions";
      }
      (primitive["mode"] == 4 ? triangles : segments) += count / (primitive["mode"] == 4 ? 3 : 2);
    }
  }
  if (triangles != counts.trianglesKept || segments != counts.segmentsKept) {
    return "GLB primitives hold other counts than were kept";
  }
  return "";
}

inline std::string CheckObj(const std::string& obj, const MeshCounts& counts) {
  std::istringstream lines(obj);
  std::string line;
  std::uint64_t vertices = 0;
  std::uint64_t faces = 0;
  std::uint64_t segments = 0;
  while (std::getline(lines, line)) {
    if (line.starts_with("v ")) ++vertices;
    if (!line.starts_with("f ") && !line.starts_with("l ")) continue;
    (line[0] == 'f' ? faces : segments) += 1;
    std::istringstream indices(line.substr(2));
    std::uint64_t index = 0;
    while (indices >> index) {
      if (index == 0 || index > vertices) return "OBJ index of no vertex";
    }
  }
  if (faces != counts.trianglesKept || segments != counts.segmentsKept) return "OBJ counts";
  return "";
}

}  // namespace mesh_detail

// Empty when the files hold together; else what is wrong.
inline std::string CheckMeshFiles(const MeshFiles& files) {
  if (!files.glbFits) return "";  // written as nothing, and said so
  if (const std::string glb = mesh_detail::CheckGlb(files.glb, files.counts); !glb.empty()) {
    return glb;
  }
  if (const std::string obj = mesh_detail::CheckObj(files.obj, files.counts); !obj.empty()) {
    return obj;
  }
  if (files.stl.size() != 84 + 50 * files.counts.trianglesKept ||
      mesh_detail::Word(files.stl, 80) != files.counts.trianglesKept ||
      files.stl.rfind("solid", 0) == 0) {
    return "STL size, count or header";
  }
  return "";
}

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_MESH_INVARIANTS_H_
