/* guide_ids.h: the numbers by which an application asks for the topics of
   the Quillmark Guide (WinHelp's HELP_CONTEXT). guide.src names this header
   with .HPJMAP, so the help compiler reads it through the project file's
   [MAP] section, next to the numbers of GUIDE.HHH. */
#ifndef GUIDE_IDS_H
#define GUIDE_IDS_H

#define intro             100
#define commands          101
#define gloss_metascript  0x66  /* 102 */

#endif
