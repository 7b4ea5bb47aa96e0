// Turns the model of topics and the project into the bytes of a help file:
// resolves context strings, aliases, [MAP] numbers and CONTENTS (reporting
// what does not resolve), lays out |TOPIC and writes every internal file.
#pragma once

#include <string>

#include "help_compiler/diagnostics.h"
#include "help_compiler/help_model.h"
#include "help_compiler/project.h"

// The help file's bytes; empty when an error stopped it (it was reported).
std::string BuildHelpFile(const Project& project, const HelpModel& model,
                          Diagnostics& diagnostics);
