// Facts about the running process, and the one helper process it may run beside it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"

// True when the process runs with the superuser's rights.
bool ProcessRunsAsSuperuser();
// Gives the user what a command-line option asked for (the help or the version; ASCII
// text, lines ending in LF): on standard output, and on Windows, where the program has no
// console, in a message box as well.
void ShowCommandLineAnswer(const Text& text);

// The folder that holds the running program's executable (UTF-8, no separator at its end);
// empty when the system does not say.
std::string ExecutableFolder();
// True when `path` (UTF-8) names a file that the process may run.
bool IsRunnableFile(const std::string& path);

// Starts `program` (UTF-8 path) with `arguments` as the process's companion: it reads
// nothing on standard input, its standard output comes back to this process, it ends when
// this process ends, however this process ends (Linux: it dies with its parent; Windows: it
// belongs to a job that is killed when the job's last handle closes), and on Windows it has
// no console window. Waits at most `waitMilliseconds` for the first line the companion
// writes on its standard output and returns it without its line break; none when it could
// not be started, ended first or wrote no line in time, and it is then stopped. There is at
// most one companion: a second call while one runs returns none.
std::optional<std::string> StartCompanionProcess(const std::string& program,
                                                 const std::vector<std::string>& arguments,
                                                 int waitMilliseconds);
// Stops the companion, when one runs, and waits for its end.
void StopCompanionProcess();
