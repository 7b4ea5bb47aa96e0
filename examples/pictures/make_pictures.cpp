// make_pictures SOURCE_TREE: writes the example's and the help files'
// pictures into SOURCE_TREE/examples and SOURCE_TREE/docs.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "examples/pictures/drawings.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_pictures SOURCE_TREE\n";
    return 2;
  }
  for (const PictureFile& file : AllPictures()) {
    std::string path = std::string(argv[1]) + "/" + file.folder + "/" + file.name;
    std::string bytes = EncodeBmp(file.picture, file.header, file.packing);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::cerr << "make_pictures: cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}
