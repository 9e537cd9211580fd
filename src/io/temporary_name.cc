#include "io/temporary_name.h"

namespace quelmor {

namespace {

constexpr std::string_view kPrefix = ".quelmor-";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::string_view kCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kVariantLength = 8;
constexpr std::size_t kCheckLength = 4;

// The check of the variant's characters: FNV-1a, written in the same characters.
std::string Check(std::string_view variant) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : variant) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  std::string check;
  for (std::size_t i = 0; i < kCheckLength; ++i) {
    check.push_back(kCharacters[static_cast<std::size_t>(hash % kCharacters.size())]);
    hash /= kCharacters.size();
  }
  return check;
}

}  // namespace

std::string TemporaryFileName(std::uint64_t variant) {
  std::string characters;
  for (std::size_t i = 0; i < kVariantLength; ++i) {
    characters.push_back(kCharacters[static_cast<std::size_t>(variant % kCharacters.size())]);
    variant /= kCharacters.size();
  }
  std::string name(kPrefix);
  name.append(characters).append(Check(characters)).append(kSuffix);
  return name;
}

bool IsTemporaryFileName(std::string_view name) {
  if (name.size() != kPrefix.size() + kVariantLength + kCheckLength + kSuffix.size() ||
      !name.starts_with(kPrefix) || !name.ends_with(kSuffix)) {
    return false;
  }
  const std::string_view characters = name.substr(kPrefix.size(), kVariantLength + kCheckLength);
  for (const char c : characters) {
    if (kCharacters.find(c) == std::string_view::npos) return false;
  }
  return characters.substr(kVariantLength) == Check(characters.substr(0, kVariantLength));
}

}  // namespace quelmor
