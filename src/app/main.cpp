// The process entry: answers --help and --version, or brings forward the instance already
// running, or starts the sample service when no ticket host is set, starts the runtime with the
// process arguments, runs the program, and ends the runtime (which calls the exit routine) and the
// service.
#include "app/command_line.h"
#include "app/program.h"
#include "platform/background.h"
#include "platform/gui_runtime.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  if (const auto answer = CommandLineAnswer(argc, argv)) {
    ShowCommandLineAnswer(*answer);
    return 0;
  }
  // One instance watches the trains: a second would ask for them twice and tell twice.
  if (!ClaimSingleInstance()) return 0;
  // Before the runtime starts any thread: the service is to die with this one.
  StartSampleServiceWhenNoHost(SampleServicePath());
  RuntimeInit(argc, argv, ProgramRuntimeOptions());
  const int result = ProgramEntry();
  RuntimeShutdown();
  StopSampleService();
  return result;
}
