// The pictures that the bundled example and the product's help files name,
// drawn in code so that they can be made again byte for byte.
#pragma once

#include <string>
#include <vector>

#include "examples/pictures/bmp_file.h"

struct PictureFile {
  std::string folder;  // relative to the source tree: "examples" or "docs"
  std::string name;    // file name, such as "logo.bmp"
  Picture picture;
  BmpHeader header;
  BmpPacking packing;
};

// Every picture, in a fixed order.
std::vector<PictureFile> AllPictures();
