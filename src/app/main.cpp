// The process entry: starts the runtime with the process arguments, runs the program,
// and ends the runtime (which calls the exit routine).
#include "app/program.h"
#include "platform/gui_runtime.h"

int main(int argc, char** argv) {
  RuntimeInit(argc, argv, ProgramRuntimeOptions());
  const int result = ProgramEntry();
  RuntimeShutdown();
  return result;
}
