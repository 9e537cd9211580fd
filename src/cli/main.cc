#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "options/option_names.h"
#include "platform/platform.h"
#include "single/run_conversion.h"

int main(int argc, char** argv) {
  quelmor::platform::PrepareProcess();
  const std::vector<std::string> arguments = quelmor::platform::CommandLineArguments(argc, argv);
  // The batch mode only when an option asks for it: the single run stays as it always was.
  if (quelmor::WantsBatchMode(arguments)) return quelmor::RunBatch(arguments);
  // A misspelt option among several arguments: the single run's usage message stays as it was,
  // and a line on standard error says which option was meant.
  if (arguments.size() != 2) quelmor::HintAtMisspeltOption(arguments);
  return quelmor::RunConversion(arguments);
}
