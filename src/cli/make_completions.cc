// Writes quelmor's shell completions for bash, zsh and fish from its table of options, so that
// they offer exactly the options that the program takes; run by the build on the build machine.
// usage: make_completions OUTPUT_DIR
// Writes OUTPUT_DIR/quelmor (bash), OUTPUT_DIR/_quelmor (zsh) and OUTPUT_DIR/quelmor.fish.
// Models and folders complete as file names; an option's value as its table entry says.
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <string>
#include <string_view>

#include "options/option_table.h"

namespace quelmor {
namespace {

// The parts one after another.
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text.append(part);
  return text;
}

// The help of an option on one line: its lines joined by blanks.
std::string OneLine(std::string_view help) {
  std::string line(help);
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  return line;
}

// Its short and long forms as the shells take them: "-o", "--output-dir".
std::string ShortForm(const OptionEntry& option) {
  return option.letter != '\0' ? Cat({"-", std::string_view(&option.letter, 1)}) : "";
}
std::string LongForm(const OptionEntry& option) {
  return option.name.empty() ? "" : Cat({"--", option.name});
}

std::string Bash(std::string_view version) {
  std::string text = Cat({"# bash completion for quelmor ", version,
                          ", made from its table of options.\n"
                          "_quelmor() {\n"
                          "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                          "  case $prev in\n"});
  std::string all;
  for (const OptionEntry& option : kOptionTable) {
    std::string names;
    for (const std::string& form : {ShortForm(option), LongForm(option)}) {
      if (form.empty()) continue;
      names.append(names.empty() ? "" : "|").append(form);
      all.append(all.empty() ? "" : " ").append(form);
    }
    if (option.value.empty()) continue;
    std::string action = "COMPREPLY=()";
    if (option.completion == ValueCompletion::kFolder) {
      action = "compopt -o filenames; mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")";
    } else if (option.completion == ValueCompletion::kFile) {
      action = "compopt -o filenames; mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")";
    }
    text += Cat({"    ", names, ")\n      ", action, "\n      return\n      ;;\n"});
  }
  return text + Cat({"  esac\n"
                     "  if [[ $cur == -* ]]; then\n"
                     "    mapfile -t COMPREPLY < <(compgen -W '",
                     all,
                     "' -- \"$cur\")\n"
                     "    return\n"
                     "  fi\n"
                     "  compopt -o filenames\n"
                     "  mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
                     "}\n"
                     "complete -F _quelmor quelmor\n"});
}

// The text between single quotes in zsh, without the brackets that would end its description.
std::string ZshQuoted(std::string_view text) {
  std::string quoted;
  for (char c : text) {
    if (c == '[' || c == ']') continue;
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted;
}

std::string Zsh(std::string_view version) {
  std::string text = Cat({"#compdef quelmor\n# zsh completion for quelmor ", version,
                          ", made from its table of options.\n_arguments -s -S \\\n"});
  for (const OptionEntry& option : kOptionTable) {
    const std::string described = Cat({"[", ZshQuoted(OneLine(option.help)), "]"});
    std::string action;
    if (!option.value.empty()) {
      action = Cat({":", option.value, ":"});
      if (option.completion == ValueCompletion::kFolder) {
        action += "_files -/";
      } else if (option.completion == ValueCompletion::kFile) {
        action += "_files";
      } else {
        action += " ";
      }
    }
    const bool takes_value = !option.value.empty();
    if (option.letter != '\0') {
      text += Cat({"  '", ShortForm(option), takes_value ? "+" : "", described, action, "' \\\n"});
    }
    if (!option.name.empty()) {
      text += Cat({"  '", LongForm(option), takes_value ? "=" : "", described, action, "' \\\n"});
    }
  }
  return text + "  '*:model file or folder:_files'\n";
}

// The text between single quotes in fish: a backslash or a quote escaped with a backslash.
std::string FishQuoted(std::string_view text) {
  std::string quoted;
  for (char c : text) {
    if (c == '\\' || c == '\'') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted;
}

std::string Fish(std::string_view version) {
  std::string text =
      Cat({"# fish completion for quelmor ", version, ", made from its table of options.\n"});
  for (const OptionEntry& option : kOptionTable) {
    std::string line = "complete -c quelmor";
    if (option.letter != '\0') line += Cat({" -s ", std::string_view(&option.letter, 1)});
    if (!option.name.empty()) line += Cat({" -l ", option.name});
    if (option.completion == ValueCompletion::kFolder) {
      line += " -x -a '(__fish_complete_directories)'";
    } else if (option.completion == ValueCompletion::kFile) {
      line += " -r -F";
    } else if (!option.value.empty()) {
      line += " -x";
    }
    text += Cat({line, " -d '", FishQuoted(OneLine(option.help)), "'\n"});
  }
  return text;
}

bool Write(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) std::cerr << "make_completions: cannot write " << path << "\n";
  return static_cast<bool>(file);
}

}  // namespace
}  // namespace quelmor

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_completions OUTPUT_DIR\n";
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  const bool written = quelmor::Write(folder + "quelmor", quelmor::Bash(QUELMOR_VERSION)) &&
                       quelmor::Write(folder + "_quelmor", quelmor::Zsh(QUELMOR_VERSION)) &&
                       quelmor::Write(folder + "quelmor.fish", quelmor::Fish(QUELMOR_VERSION));
  return written ? 0 : 1;
}
