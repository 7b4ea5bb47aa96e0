// Status reporting: the message code of the last message shown and the two
// message-box functions that show a string-table text under its caption.
#pragma once

#include <string>
#include <string_view>

// The message code: the id of the text and the id of the caption.
extern unsigned Start;
extern unsigned Title;

// Shows text `text_id` under caption `caption_id` with the information or
// the stop icon, OK only, owned by the main window. Returns the box's result.
int InfoBox(unsigned text_id, unsigned caption_id);
int ErrorMessage(unsigned text_id, unsigned caption_id);

// Stores (text_id, 1) in Start and Title and shows it with ErrorMessage,
// naming `subject` (a file, or a file and line) where the platform can.
void ReportError(unsigned text_id, std::string_view subject);
