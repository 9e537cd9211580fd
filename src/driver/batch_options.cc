#include "driver/batch_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "driver/file_list.h"
#include "platform/platform.h"

namespace quelmor {

namespace {

constexpr std::string_view kLongOptions[] = {"--batch", "--recursive", "--trace", "--listing",
                                             "--quiet"};
constexpr std::string_view kLongOptionsWithValue[] = {"--output-dir", "--jobs", "--report",
                                                      "--files-from", "--format"};
constexpr std::string_view kShortOptions = "borjq0";

}  // namespace

bool IsBatchOption(std::string_view argument) {
  if (argument.starts_with("--")) {
    for (std::string_view name : kLongOptions) {
      if (argument == name) return true;
    }
    for (std::string_view name : kLongOptionsWithValue) {
      if (argument == name || (argument.starts_with(name) && argument[name.size()] == '=')) {
        return true;
      }
    }
    return false;
  }
  return argument.size() >= 2 && argument[0] == '-' &&
         kShortOptions.find(argument[1]) != std::string_view::npos;
}

bool WantsBatchMode(const std::vector<std::string>& arguments) {
  if (arguments.size() == 2 && platform::PathExists(arguments[1])) return false;
  for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
    if (IsBatchOption(arguments[i])) return true;
  }
  return false;
}

bool ParseBatchOptions(const std::vector<std::string>& arguments, BatchOptions* options,
                       std::string* error) {
  CLI::App app{"quelmor"};
  // The help text is quelmor's own (HelpText), shared with the single run.
  app.set_help_flag();
  app.allow_windows_style_options(false);
  bool batch = false;
  app.add_flag("-b,--batch", batch);
  app.add_option("-o,--output-dir", options->outputDir)->type_name("DIR");
  app.add_flag("-r,--recursive", options->recursive);
  app.add_flag("--trace", options->trace);
  app.add_flag("--listing", options->listing);
  app.add_option("-j,--jobs", options->jobs)->check(CLI::Range(1u, 4096u));
  app.add_flag("-q,--quiet", options->quiet);
  app.add_option("--report", options->report)->type_name("FILE");
  app.add_option("--files-from", options->filesFrom)->type_name("FILE");
  app.add_flag("-0", options->nulSeparated);
  std::string format_list;
  app.add_option("--format", format_list)->type_name("LIST");
  app.add_flag("-h,--help", options->help);
  app.add_flag("--version", options->version);
  app.add_option("inputs", options->inputs);

  std::vector<std::string> rest;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    // The platform's own spelling of help (/? on Windows) is no option CLI11 knows.
    if (!platform::kHelpSlashOption.empty() && arguments[i] == platform::kHelpSlashOption) {
      options->help = true;
      continue;
    }
    if (arguments[i] == "--") {
      rest.insert(rest.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
      break;
    }
    rest.push_back(arguments[i]);
  }
  // CLI11 takes the arguments last first.
  std::reverse(rest.begin(), rest.end());
  try {
    app.parse(rest);
  } catch (const CLI::ParseError& failure) {
    *error = failure.what();
    std::replace(error->begin(), error->end(), '\n', ' ');
    return false;
  }
  if (options->report.empty() && app.count("--report") > 0) {
    *error = "--report: needs a file name (- for standard output)";
    return false;
  }
  if (options->filesFrom.empty() && app.count("--files-from") > 0) {
    *error = "--files-from: needs a file name (- for standard input)";
    return false;
  }
  if (app.count("--format") > 0 && !ParseOutputFormats(format_list, &options->formats, error)) {
    return false;
  }
  if (options->nulSeparated && options->filesFrom.empty()) {
    *error = "-0: separates the names of a --files-from list, and there is none";
    return false;
  }
  if (!options->filesFrom.empty() && !options->help && !options->version &&
      !ReadFileList(options->filesFrom, options->nulSeparated, &options->inputs, error)) {
    return false;
  }
  if (options->inputs.empty() && options->filesFrom.empty() && !options->help &&
      !options->version) {
    *error = "no MODEL or FOLDER given";
    return false;
  }
  return true;
}

}  // namespace quelmor
