// The settings file: its name and the one function that writes it.
#pragma once

#include "platform/os/profile.h"  // IniName, the settings file's name

// Stores the six settings for the source base name S and the editor command
// line T, in this order: [Root] File = S, [Quillmark] QLK = S.src,
// [Help Compiler] HCP = S.hpj, [Errorlog] ERR = S.err, [Help File] HELP =
// the current directory, a separator, S and ".hlp", and [Text Editor]
// EDITOR = the first 149 characters of T. Other processes see the six
// changes as one: they are made under the settings file's lock. A failed
// write is not reported and does not stop the others.
void WriteIni(const char* S, const char* T);
