#include "driver/run_conversion.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  quelmor::platform::PrepareProcess();
  return quelmor::RunConversion(quelmor::platform::CommandLineArguments(argc, argv));
}
