// The process entry: answers --help and --version, or starts the runtime with the process
// arguments, runs the program, and ends the runtime (which calls the exit routine).
#include "app/command_line.h"
#include "app/program.h"
#include "platform/gui_runtime.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  if (const auto answer = CommandLineAnswer(argc, argv)) {
    ShowCommandLineAnswer(*answer);
    return 0;
  }
  RuntimeInit(argc, argv, ProgramRuntimeOptions());
  const int result = ProgramEntry();
  RuntimeShutdown();
  return result;
}
