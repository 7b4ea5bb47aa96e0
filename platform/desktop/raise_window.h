// Bringing another program's window forward (the help viewer a press of a
// help button finds running), under an X11 window manager that follows the
// EWMH conventions. Elsewhere it does nothing.
#pragma once

// Asks the window manager to activate the first client window whose
// _NET_WM_PID is `pid`. Returns false when there is no X11 display, no
// such window, or the manager keeps no client list.
bool RaiseWindowOfProcess(int pid);
