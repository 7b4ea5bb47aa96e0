// The Compile RTF command: compiles the metascript named in the settings
// and shows the outcome.
#pragma once

// Reads [Quillmark] QLK, runs MakeHelp on it, and shows (16,1) when it
// succeeded or (2,1), which asks the user to configure, when it failed.
// Returns MakeHelp's result.
int CompileRTF();
