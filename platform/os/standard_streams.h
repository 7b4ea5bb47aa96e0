// The descriptors of standard input, output and error.
#pragma once

// Opens /dev/null on each of descriptors 0 to 2 that is closed, so that the
// files the program opens never take their places: a message written to
// standard error must not land in a file being written.
void OpenStandardStreams();
