#include "options/help_text.h"

#include "platform/platform.h"

namespace quelmor {

std::string HelpText() {
  std::string options = "-h, --help";
  if (!platform::kHelpSlashOption.empty()) {
    options += ", ";
    options += platform::kHelpSlashOption;
  }
  options.resize(22, ' ');
  return "Usage: quelmor MODEL\n"
         "       quelmor --batch [OPTIONS] [--] MODEL|FOLDER...\n"
         "Converts the MDL model file MODEL into an ASCII DXF drawing beside it, named after the\n"
         "model up to its first dot (leading dots passed over) with .dxf appended, and writes\n"
         "the trace log Dbg.txt in the current directory. Positions of the model file that start\n"
         "no record are listed on standard output.\n"
         "\n"
         "The batch mode converts many models in one run, each exactly as a single run would,\n"
         "and never writes Dbg.txt; any option below but -h and --version selects it. A FOLDER\n"
         "gives every file in it whose name ends in .mdl (any case).\n"
         "\n  " +
         options +
         "show this text\n"
         "  --version             show the version\n"
         "  -b, --batch           convert every MODEL and FOLDER given\n"
         "  -o, --output-dir DIR  write the outputs under DIR (made when missing), not beside\n"
         "                        the models\n"
         "  -r, --recursive       also the sub-folders of each FOLDER, mirrored under DIR\n"
         "  --trace               write each model's trace log as NAME.Dbg.txt\n"
         "  --listing             write each model's console lines as NAME.listing.txt\n"
         "  --format LIST         write each model in the formats of LIST, comma-separated: dxf\n"
         "                        (the drawing, the default), glb, obj (with NAME.mtl), stl\n"
         "  -j, --jobs N          convert N models at a time (default: one per hardware thread)\n"
         "  -q, --quiet           print only the models that failed\n"
         "  --report FILE         write a JSON report to FILE (- for standard output)\n"
         "  --files-from FILE     also convert the models and folders listed in FILE, one a\n"
         "                        line (- for standard input)\n"
         "  -0                    the names in that list end with a NUL byte, not a line end\n"
         "  --exclude GLOB        leave out the entries of each FOLDER whose path below it\n"
         "                        matches GLOB (* and ? within a name, **/ any folders); again\n"
         "                        for more\n"
         "  --names RULE          full: name the outputs by the model's whole file name without\n"
         "                        .mdl (part.a.mdl gives part.a.dxf); first: up to its first dot\n"
         "  --skip-existing       skip a model whose outputs all exist\n"
         "  --newer               skip a model whose outputs all exist and are newer than it\n"
         "  --dry-run             print the models, their outputs and refusals; write nothing\n"
         "  --                    the arguments after it are models or folders\n"
         "A value that begins with - is given attached with =: --report=-r.json, -o=-out.\n"
         "\n"
         "Exit status 0 after a complete run, 1 after a failure (in batch mode: when any model\n"
         "failed or was refused), 2 for a wrong batch command line. After a failure quelmor\n"
         "waits for a key on its terminal; QUELMOR_NO_WAIT=1 in the environment turns that off.\n";
}

std::string VersionText() {
  return "quelmor " QUELMOR_VERSION "\n";
}

}  // namespace quelmor
