// An icon as a PNG file, for the desktop's menu entry and for looking at it.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/icons.h"

// The bytes of a PNG file of the icon: 8-bit RGBA, transparency kept. The
// picture is small, so the data is stored without compression.
std::vector<std::uint8_t> IconPng(const IconImage& icon);

// The same on a transparent square of `size` pixels: the picture scaled by
// the largest whole factor that fits (at least 1) and centred, so that each
// of its pixels stays a sharp square.
std::vector<std::uint8_t> IconPng(const IconImage& icon, int size);
