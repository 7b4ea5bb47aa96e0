// The settings file: its name and the one function that writes it.
#pragma once

#include "platform/os/profile.h"  // IniName, the settings file's name

// Stores the six settings for the source base name S and the editor command
// line T, in this order: [Root] File = S, [Quillmark] QLK = S.src,
// [Help Compiler] HCP = S.hpj, [Errorlog] ERR = S.err, [Help File] HELP =
// the current directory, a separator, S and ".hlp", and [Text Editor]
// EDITOR = the first 149 characters of T. The six are stored in one
// replacement of the file, under the writers' lock: other processes see all
// six or none. Returns 0, or the errno of the failure, when nothing was
// stored; the caller decides whether to say so.
int WriteIni(const char* S, const char* T);
