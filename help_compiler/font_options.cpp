#include "help_compiler/font_options.h"

std::vector<FontFace> ForcedFaces(const Project& project, std::vector<FontFace> faces) {
  if (project.force_font.empty()) return faces;
  if (faces.empty()) faces.push_back({project.force_font, 0});
  for (FontFace& face : faces) face.name = project.force_font;
  return faces;
}

std::vector<FontDescriptor> MappedFontSizes(const Project& project, std::vector<FontDescriptor> fonts) {
  for (FontDescriptor& font : fonts) {
    int points = font.format.half_points / 2;
    for (const FontSizeMap& map : project.font_size_maps) {
      if (points >= map.from && points <= map.to) {
        font.format.half_points = map.size * 2;
        break;
      }
    }
  }
  return fonts;
}
