#include "platform/wide_text.h"

#include <cstddef>
#include <cstdint>

namespace quelmor::platform {

namespace {

bool IsHighSurrogate(std::uint32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(std::uint32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void AppendUtf8(std::uint32_t code, std::string& out) {
  const auto byte = [&out](std::uint32_t value) { out.push_back(static_cast<char>(value)); };
  if (code < 0x80) {
    byte(code);
  } else if (code < 0x800) {
    byte(0xC0 | (code >> 6));
    byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    byte(0xE0 | (code >> 12));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  } else {
    byte(0xF0 | (code >> 18));
    byte(0x80 | ((code >> 12) & 0x3F));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  }
}

void AppendUtf16(std::uint32_t code, std::u16string& out) {
  if (code < 0x10000) {
    out.push_back(static_cast<char16_t>(code));
  } else {
    code -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 | (code >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 | (code & 0x3FF)));
  }
}

constexpr std::uint32_t kReplacement = 0xFFFD;

}  // namespace

std::string Utf8FromWide(std::u16string_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (std::size_t at = 0; at < wide.size(); ++at) {
    std::uint32_t code = wide[at];
    if (IsHighSurrogate(code) && at + 1 < wide.size() && IsLowSurrogate(wide[at + 1])) {
      code = 0x10000 + ((code - 0xD800) << 10) + (std::uint32_t{wide[at + 1]} - 0xDC00);
      ++at;
    }
    AppendUtf8(code, out);
  }
  return out;
}

std::u16string WideFromUtf8(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::uint32_t lead = static_cast<unsigned char>(utf8[at]);
    std::size_t length;
    std::uint32_t code;
    std::uint32_t lowest;
    if (lead < 0x80) {
      length = 1, code = lead, lowest = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07, lowest = 0x10000;
    } else {
      out.push_back(static_cast<char16_t>(kReplacement));
      ++at;
      continue;
    }
    std::size_t taken = 1;
    while (taken < length && at + taken < utf8.size() &&
           (static_cast<unsigned char>(utf8[at + taken]) & 0xC0) == 0x80) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[at + taken]) & 0x3Fu);
      ++taken;
    }
    if (taken < length || code < lowest || code > 0x10FFFF) {
      out.push_back(static_cast<char16_t>(kReplacement));
      at += taken;
      continue;
    }
    // A lone surrogate, as Utf8FromWide writes it, comes back as that unit.
    AppendUtf16(code, out);
    at += length;
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    char32_t code = lead;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07u;
    } else if (lead >= 0xE0) {
      length = 3;
      code = lead & 0x0Fu;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1Fu;
    } else if (lead >= 0x80) {
      return false;  // a continuation byte, an overlong lead, or past U+10FFFF
    }
    if (lead >= 0xF5 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
    i += length;
  }
  return true;
}

}  // namespace quelmor::platform
