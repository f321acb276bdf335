/*
 * Answers the options that print a text and end the program. CommandLineAnswer scans the arguments
 * in order and returns the text for the first match, which main shows before it claims the single
 * instance or starts the sample service. With no match it returns no text and the normal start
 * goes on.
 */
#include "app/command_line.h"

#include <string_view>

#include "window/layout.h"

Text HelpText() {
#ifdef _WIN32
  return "Usage: quenlor [OPTION]...\n"
         "See how many train tickets are left between two stations.\n"
         "\n"
         "  --help, /?  show this help and exit\n"
         "  --version   show the version and exit\n"
         "\n"
         "The hosts the program talks to come from QUENLOR_TICKET_HOST,\n"
         "QUENLOR_WEATHER_HOST, QUENLOR_WEATHER_MOBILE_HOST and QUENLOR_HOME_PAGE, or from\n"
         "the settings file %APPDATA%\\quenlor\\quenlor.conf; see README.txt. With no\n"
         "ticket host set, the program starts the bundled sample service and shows its\n"
         "sample data.\n";
#else
  return "Usage: quenlor [OPTION]...\n"
         "See how many train tickets are left between two stations.\n"
         "\n"
         "  --help     show this help and exit\n"
         "  --version  show the version and exit\n"
         "\n"
         "Other options go to the GUI toolkit. The hosts the program talks to come from\n"
         "QUENLOR_TICKET_HOST, QUENLOR_WEATHER_HOST, QUENLOR_WEATHER_MOBILE_HOST and\n"
         "QUENLOR_HOME_PAGE, or from the settings file; see quenlor(1). With no ticket\n"
         "host set, the program starts the bundled sample service and shows its sample\n"
         "data.\n";
#endif
}

Text VersionText() {
  return "Quenlor " + ProgramVersion() + "\n";
}

std::optional<Text> CommandLineAnswer(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    // A string_view compares characters, where == on two char pointers would compare addresses.
    // The whole argument must match: --help=all is passed over, and --version --help gives the
    // version.
    const std::string_view argument = argv[i];
    if (argument == "--help") return HelpText();
#ifdef _WIN32
    if (argument == "/?") return HelpText();
#endif
    if (argument == "--version") return VersionText();
  }
  return std::nullopt;
}
