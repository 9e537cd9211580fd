#include "batch/batch_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <map>

#include "batch/file_list.h"
#include "options/option_names.h"
#include "platform/platform.h"

namespace quelmor {

namespace {

constexpr unsigned kMostJobs = 4096;

const OptionEntry* ByName(std::string_view name) {
  for (const OptionEntry& option : kOptionTable) {
    if (!name.empty() && option.name == name) return &option;
  }
  return nullptr;
}

const OptionEntry* ByLetter(char letter) {
  for (const OptionEntry& option : kOptionTable) {
    if (option.letter == letter) return &option;
  }
  return nullptr;
}

// How the user wrote an option, and its long form when that differs: "-o (--output-dir)".
std::string Named(std::string_view spelt, const OptionEntry& option) {
  std::string named(spelt);
  if (spelt != "--" + std::string(option.name)) named += " (--" + std::string(option.name) + ")";
  return named;
}

std::string NotAnOption(std::string_view argument) {
  std::string error = std::string(argument) + " is no option";
  const std::string nearest = NearestOption(argument);
  if (!nearest.empty()) return error + " (did you mean " + nearest + "?)";
  // A model whose name begins with "-" is named after "--".
  return error + " (a model of that name goes after --)";
}

// The command line in the one form that CLI11 is handed: every option by its long name, each
// value attached with "=", then "--" and the models and folders. Each value is checked here, so
// that every message is in the program's own words.
struct Normalizer {
  std::vector<std::string> options;
  std::vector<std::string> inputs;
  std::vector<std::string_view> valuesGiven;  // the long names that have had their value
  std::string error;

  bool Value(const OptionEntry& option, std::string_view spelt, std::string_view value,
             bool explicit_form, bool missing) {
    const std::string named = Named(spelt, option);
    if (missing) {
      error = named + " needs " + std::string(option.needs) + ", got nothing";
      return false;
    }
    if (value.empty()) {
      error = named + " needs " + std::string(option.needs) + ", got an empty value";
      return false;
    }
    // A value is never taken from what may be the next option: only "=" makes it one.
    if (!explicit_form && value.size() > 1 && value[0] == '-') {
      error = named + " needs " + std::string(option.needs) + ", got the option-like " +
              std::string(value) + " (write " + std::string(spelt) + "=" + std::string(value) +
              " if that is meant)";
      return false;
    }
    if (option.name == "jobs") {
      unsigned jobs = 0;
      const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), jobs);
      if (failure != std::errc{} || end != value.data() + value.size() || jobs < 1 ||
          jobs > kMostJobs) {
        error = named + " needs " + std::string(option.needs) + ", got " + std::string(value);
        return false;
      }
    }
    // --exclude alone may be given again: each adds a pattern.
    if (option.name != "exclude" &&
        std::find(valuesGiven.begin(), valuesGiven.end(), option.name) != valuesGiven.end()) {
      error = named + " is given twice";
      return false;
    }
    valuesGiven.push_back(option.name);
    options.push_back("--" + std::string(option.name) + "=" + std::string(value));
    return true;
  }

  // One "--name" or "--name=value" argument; `next` the argument after it, or null.
  bool Long(std::string_view argument, const std::string* next, bool* took_next) {
    const std::size_t equals = argument.find('=');
    const std::string_view spelt = argument.substr(0, equals);
    const OptionEntry* option = ByName(spelt.substr(2));
    if (option == nullptr) {
      error = NotAnOption(spelt);
      return false;
    }
    if (option->value.empty()) {
      if (equals != std::string_view::npos) {
        error =
            std::string(spelt) + " takes no value, got " + std::string(argument.substr(equals + 1));
        return false;
      }
      options.push_back(std::string(spelt));
      return true;
    }
    if (equals != std::string_view::npos) {
      return Value(*option, spelt, argument.substr(equals + 1), true, false);
    }
    *took_next = next != nullptr;
    return Value(*option, spelt, next != nullptr ? std::string_view(*next) : "", false,
                 next == nullptr);
  }

  // One "-xyz" argument: letters run together, the last of them may take a value ("-rj4",
  // "-o out", "-o=-x").
  bool Short(std::string_view argument, const std::string* next, bool* took_next) {
    for (std::size_t at = 1; at < argument.size(); ++at) {
      const OptionEntry* option = ByLetter(argument[at]);
      if (option == nullptr) {
        error = at == 1 ? NotAnOption(argument)
                        : std::string(argument) + ": -" + argument[at] + " is no option";
        return false;
      }
      const std::string spelt = "-" + std::string(1, argument[at]);
      if (option->value.empty()) {
        options.push_back(option->name.empty() ? spelt : "--" + std::string(option->name));
        continue;
      }
      std::string_view rest = argument.substr(at + 1);
      if (!rest.empty()) {
        const bool explicit_form = rest[0] == '=';
        if (explicit_form) rest.remove_prefix(1);
        if (Value(*option, spelt, rest, explicit_form, false)) return true;
        // "-jobs": a long option with one dash, taken as -j with the value "obs".
        const std::string nearest = NearestOption(argument);
        if (at == 1 && !nearest.empty()) error += " (did you mean " + nearest + "?)";
        return false;
      }
      *took_next = next != nullptr;
      return Value(*option, spelt, next != nullptr ? std::string_view(*next) : "", false,
                   next == nullptr);
    }
    return true;
  }

  bool Run(const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
      const std::string& argument = arguments[i];
      const std::string* next = i + 1 < arguments.size() ? &arguments[i + 1] : nullptr;
      bool took_next = false;
      if (argument == "--") {
        inputs.insert(inputs.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                      arguments.end());
        return true;
      }
      // The platform's own spelling of help (/? on Windows).
      if (!platform::kHelpSlashOption.empty() && argument == platform::kHelpSlashOption) {
        options.emplace_back("--help");
      } else if (argument.starts_with("--")) {
        if (!Long(argument, next, &took_next)) return false;
      } else if (argument.size() > 1 && argument[0] == '-') {
        if (!Short(argument, next, &took_next)) return false;
      } else {
        inputs.push_back(argument);  // "-" alone too
      }
      if (took_next) ++i;
    }
    return true;
  }
};

}  // namespace

bool IsBatchOption(std::string_view argument) {
  if (argument.starts_with("--")) {
    const OptionEntry* option = ByName(argument.substr(2, argument.find('=') - 2));
    return option != nullptr && option->name != "help" && option->name != "version";
  }
  const OptionEntry* option =
      argument.size() >= 2 && argument[0] == '-' ? ByLetter(argument[1]) : nullptr;
  return option != nullptr && option->name != "help";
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
  Normalizer normalizer;
  if (!normalizer.Run(arguments)) {
    *error = normalizer.error;
    return false;
  }
  CLI::App app{"quelmor"};
  // The help text is quelmor's own (HelpText), shared with the single run.
  app.set_help_flag();
  app.allow_windows_style_options(false);
  // Every option of the table, by its key: a flag's whether given, a value option's values.
  std::map<std::string_view, bool> flags;
  std::map<std::string_view, std::vector<std::string>> values;
  for (const OptionEntry& option : kOptionTable) {
    // CLI11's list of the option's names: "-j,--jobs", "--trace", "-0".
    std::string names = option.letter != '\0' ? std::string("-") + option.letter : "";
    if (!option.name.empty()) names += (names.empty() ? "--" : ",--") + std::string(option.name);
    const std::string_view key =
        option.name.empty() ? std::string_view(&option.letter, 1) : option.name;
    if (option.value.empty()) {
      app.add_flag(names, flags[key]);
    } else {
      // One value an occurrence: what follows is never taken as more of it.
      app.add_option(names, values[key])->allow_extra_args(false);
    }
  }
  app.add_option("inputs", options->inputs);
  std::vector<std::string> normalized = std::move(normalizer.options);
  normalized.emplace_back("--");
  normalized.insert(normalized.end(), normalizer.inputs.begin(), normalizer.inputs.end());
  // CLI11 takes the arguments last first.
  std::reverse(normalized.begin(), normalized.end());
  try {
    app.parse(normalized);
  } catch (const CLI::ParseError&) {
    // Every value was checked above: this is a fault of the program, not of the command line.
    *error = "the command line could not be read";
    return false;
  }
  const auto value = [&values](std::string_view key) {
    const std::vector<std::string>& given = values[key];
    return given.empty() ? std::string() : given.back();
  };
  options->outputDir = value("output-dir");
  options->recursive = flags["recursive"];
  options->trace = flags["trace"];
  options->listing = flags["listing"];
  options->quiet = flags["quiet"];
  // Checked by the normalizer: a number from 1 to kMostJobs.
  const std::string jobs = value("jobs");
  std::from_chars(jobs.data(), jobs.data() + jobs.size(), options->jobs);
  options->report = value("report");
  options->filesFrom = value("files-from");
  options->nulSeparated = flags["0"];
  options->dryRun = flags["dry-run"];
  options->skipExisting = flags["skip-existing"];
  options->newer = flags["newer"];
  options->excludes = values["exclude"];
  options->help = flags["help"];
  options->version = flags["version"];
  if (!values["format"].empty() && !ParseOutputFormats(value("format"), &options->formats, error)) {
    return false;
  }
  const std::string names = values["names"].empty() ? "first" : value("names");
  if (names != "full" && names != "first") {
    *error = "--names needs full or first, got " + names;
    return false;
  }
  options->fullNames = names == "full";
  if (options->nulSeparated && options->filesFrom.empty()) {
    *error = "-0 separates the names of a --files-from list, and there is none";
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
