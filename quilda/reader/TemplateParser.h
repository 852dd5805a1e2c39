#pragma once

// The option parser shared by the template commands and the supply-net pin
// commands: "--libcell"/"-lc", "--cell"/"-c", "--control"/"-ctrl",
// "--direction"/"-d", "--role"/"-r", "--inputs"/"-i", "--outputs"/"-o",
// "--specs"/"-s", "--map"/"-m", "--flags"/"-f", "--module_ports"/
// "--module-ports"/"-mp", "--inverted_pins"/"-inv", "--default"/"-def" and
// "--single". Option names and keyword values are case-sensitive.

#include "text/String.h"
#include "netlist/TemplateData.h"

class QuildaApi;

// A template filled from the words (argv[0] is the command name). A
// malformed word prints its error, destroys the mapper object and ends the
// process with status 1; an unknown option only warns.
// `strayWord`, when given, receives the first word that stands where an
// option belongs.
TemplateData parseTemplate(QuildaApi* api, int argc, const char* const* argv, String* strayWord = nullptr);

// Role keywords: "d"/"data" 1, "c"/"clk"/"clock" 2, "r"/"rst"/"reset"/"clr"/
// "clear" 3, "s"/"set" 4, "e"/"ena"/"enable" 5, "0"/"gnd" 6, "1"/"vdd" 7.
// Roles above `maxRole` and other words give 0 ("--role" takes all seven,
// "--specs" up to 5, zkm_setPinRole up to 4).
int templateRoleFromWord(const String& word, int maxRole);
// Direction keywords: "i"/"in"/"input" 1, "o"/"out"/"output" 2, "io"/"inout" 3; 0 otherwise.
int templateDirectionFromWord(const String& word);
