// The content of a |bm<n> internal file: one device-independent bitmap in
// the help file's picture format ("lP"), its pixels LZ77-packed when that
// makes them smaller.
#pragma once

#include <string>

#include "help_compiler/bmp_reader.h"

std::string PictureFileBytes(const BmpImage& image);
