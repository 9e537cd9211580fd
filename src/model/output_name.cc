#include "model/output_name.h"

namespace quelmor {

std::string DeriveOutputName(std::string_view argument, std::string_view separators) {
  const std::size_t last_separator = argument.find_last_of(separators);
  const std::size_t name_start = last_separator == std::string_view::npos ? 0 : last_separator + 1;
  std::string_view name = argument.substr(name_start);
  const std::size_t first = name.find_first_not_of('.');
  name = first == std::string_view::npos ? std::string_view() : name.substr(first);
  name = name.substr(0, name.find('.'));
  std::string result(argument.substr(0, name_start));
  result.append(name);
  result.append(".dxf");
  return result;
}

}  // namespace quelmor
