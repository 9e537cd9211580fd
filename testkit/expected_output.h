// What the converter's outputs must read, built independently of the converter: numbers come
// from the C library's own printf, line ends are added here.
#ifndef QUELMOR_TESTKIT_EXPECTED_OUTPUT_H_
#define QUELMOR_TESTKIT_EXPECTED_OUTPUT_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quelmor::test {

// A drawing point (x, y, z) as the DXF file holds it.
struct DxfPoint {
  double x = 0;
  double y = 0;
  double z = 0;
};

// Every "\n" as CR LF.
inline std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

inline std::string Printed(const char* format, double value) {
  char text[512];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

inline std::string Layer(std::int64_t layer) {
  return std::to_string(layer);
}

inline std::string PointGroups(int digit, const DxfPoint& p) {
  const std::string d = std::to_string(digit);
  return Crlf("1" + d + "\n" + Printed("%f", p.x) + "\n2" + d + "\n" + Printed("%f", p.y) + "\n3" +
              d + "\n" + Printed("%f", p.z) + "\n");
}

inline std::string DxfLine(std::int64_t layer, const DxfPoint& from, const DxfPoint& to) {
  return Crlf("0\nLINE\n8\n" + Layer(layer) + "\n") + PointGroups(0, from) + PointGroups(1, to);
}

inline std::string DxfFace(std::int64_t layer, const DxfPoint& a, const DxfPoint& b,
                           const DxfPoint& c, const DxfPoint& d) {
  return Crlf("0\n3DFACE\n8\n" + Layer(layer) + "\n62\n1\n") + PointGroups(0, a) +
         PointGroups(1, b) + PointGroups(2, c) + PointGroups(3, d);
}

inline std::string DxfPolyline(std::int64_t layer, const std::vector<DxfPoint>& points) {
  std::string text = Crlf("0\nPOLYLINE\n8\n" + Layer(layer) + "\n66\n1\n70\n9\n");
  for (const DxfPoint& p : points) {
    text += Crlf("0\nVERTEX\n8\n" + Layer(layer) + "\n") + PointGroups(0, p);
  }
  return text + Crlf("0\nSEQEND\n8\n0\n");
}

inline std::string DxfDocument(const std::string& entities) {
  return Crlf("0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n") + entities +
         Crlf("0\nENDSEC\n0\nEOF\n");
}

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_EXPECTED_OUTPUT_H_
