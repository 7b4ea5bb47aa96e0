// Reads a topic file (RTF in the help compiler's dialect) into the model of
// topics. Problems are reported to `diagnostics` with the file's name as the
// project file gives it (`name`) and the topic's number.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "help_compiler/diagnostics.h"
#include "help_compiler/help_model.h"

// How a topic file is read: past its first `chunk_size` bytes in chunks of
// about that size, on up to `threads` threads (0: as many as suit the
// machine). The model and the messages are the same with any of them.
struct TopicFileReading {
  std::size_t chunk_size = std::size_t{1} << 20;
  std::size_t threads = 0;
  // When given, counts the chunks read on workers, and those read again
  // because they did not start in the state that the skim expected there
  // (each costs a chunk's reading, nothing else).
  struct ChunkCounts {
    std::size_t read = 0;
    std::size_t read_again = 0;
  };
  ChunkCounts* counts = nullptr;
};

// Told each time topics at the end of the model's list are final, in
// order: it may take them out of the list (the reader only appends), so
// that they are laid out and freed while the rest is read. The reader then
// stays at most a few chunks ahead of it.
using TopicsDone = std::function<void(HelpModel& model)>;

// Appends the topics of the file at `path` to `model`. False when the file
// could not be read or is broken beyond use (an error was reported).
bool ReadTopicFile(const std::string& path, const std::string& name, HelpModel& model,
                   Diagnostics& diagnostics, const TopicFileReading& reading = {},
                   const TopicsDone& topics_done = {});

// The same for a topic file's text already in memory.
bool ReadTopicFileText(std::string_view rtf, const std::string& name, HelpModel& model,
                       Diagnostics& diagnostics, const TopicFileReading& reading = {});

// The same, telling `read_part` (if any) of each part [begin, end) of the
// text once it has been read (on the thread that read it), so that its
// memory may be given back, and `topics_done` of the topics as they are
// final. The text must stay readable: a part may be read again.
bool ReadTopicFileText(std::string_view rtf, const std::string& name, HelpModel& model,
                       Diagnostics& diagnostics, const TopicFileReading& reading,
                       const std::function<void(std::size_t begin, std::size_t end)>& read_part,
                       const TopicsDone& topics_done = {});
