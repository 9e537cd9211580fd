// The options of both modes, one entry each: what the batch mode's parser accepts, what a
// misspelt option is compared with, the option lines of the help text and the shell
// completions are all made from this table.
#ifndef QUELMOR_OPTIONS_OPTION_TABLE_H_
#define QUELMOR_OPTIONS_OPTION_TABLE_H_

#include <cstdint>
#include <string_view>

namespace quelmor {

// What a shell completes after an option that takes a value.
enum class ValueCompletion : std::uint8_t { kNone, kFolder, kFile };

struct OptionEntry {
  char letter;            // its short form, '\0' for none
  std::string_view name;  // the long form without "--"; empty for none
  // The value's name in the help text ("DIR"); empty for an option without a value.
  std::string_view value;
  // What its value must be, as a message says it; empty for an option without a value.
  std::string_view needs;
  // Its help text: lines without their line ends, separated by "\n".
  std::string_view help;
  ValueCompletion completion;
};

// In the order of the help text.
inline constexpr OptionEntry kOptionTable[] = {
    {'h', "help", "", "", "show this text", ValueCompletion::kNone},
    {'\0', "version", "", "", "show the version", ValueCompletion::kNone},
    {'b', "batch", "", "", "convert every MODEL and FOLDER given", ValueCompletion::kNone},
    {'o', "output-dir", "DIR", "a folder name",
     "write the outputs under DIR (made when missing), not beside\n"
     "the models",
     ValueCompletion::kFolder},
    {'r', "recursive", "", "", "also the sub-folders of each FOLDER, mirrored under DIR",
     ValueCompletion::kNone},
    {'\0', "trace", "", "", "write each model's trace log as NAME.Dbg.txt", ValueCompletion::kNone},
    {'\0', "listing", "", "", "write each model's console lines as NAME.listing.txt",
     ValueCompletion::kNone},
    {'\0', "format", "LIST", "a list of formats (dxf, glb, obj, stl)",
     "write each model in the formats of LIST, comma-separated: dxf\n"
     "(the drawing, the default), glb, obj (with NAME.mtl), stl",
     ValueCompletion::kNone},
    {'j', "jobs", "N", "a number from 1 to 4096",
     "convert N models at a time (default: one per hardware thread)", ValueCompletion::kNone},
    {'q', "quiet", "", "", "print only the models that failed", ValueCompletion::kNone},
    {'\0', "report", "FILE", "a file name (- for standard output)",
     "write a JSON report to FILE (- for standard output)", ValueCompletion::kFile},
    {'\0', "files-from", "FILE", "a file name (- for standard input)",
     "also convert the models and folders listed in FILE, one a\n"
     "line (- for standard input)",
     ValueCompletion::kFile},
    {'0', "", "", "", "the names in that list end with a NUL byte, not a line end",
     ValueCompletion::kNone},
    {'\0', "exclude", "GLOB", "a pattern of paths",
     "leave out the entries of each FOLDER whose path below it\n"
     "matches GLOB (* and ? within a name, **/ any folders); again\n"
     "for more",
     ValueCompletion::kNone},
    {'\0', "names", "RULE", "full or first",
     "full: name the outputs by the model's whole file name without\n"
     ".mdl (part.a.mdl gives part.a.dxf); first: up to its first dot",
     ValueCompletion::kNone},
    {'\0', "skip-existing", "", "", "skip a model whose outputs all exist", ValueCompletion::kNone},
    {'\0', "newer", "", "", "skip a model whose outputs all exist and are newer than it",
     ValueCompletion::kNone},
    {'\0', "dry-run", "", "", "print the models, their outputs and refusals; write nothing",
     ValueCompletion::kNone},
};

}  // namespace quelmor

#endif  // QUELMOR_OPTIONS_OPTION_TABLE_H_
