// Where pictures are looked for, that each is stored once, and that what is
// stored reads back as the picture that was drawn.
#include <gtest/gtest.h>

#include <filesystem>

#include "examples/pictures/bmp_file.h"
#include "help_compiler/byte_writer.h"
#include "help_compiler/lz77.h"
#include "help_compiler/picture_file.h"
#include "help_compiler/picture_store.h"
#include "tests/support/test_folder.h"

namespace {

Picture Solid(int width, int height, std::uint32_t index) {
  Picture p;
  p.width = width;
  p.height = height;
  p.bits = 4;
  for (int i = 0; i < 16; ++i) p.palette.push_back({static_cast<std::uint8_t>(i * 16), 0, static_cast<std::uint8_t>(255 - i)});
  p.pixels.assign(static_cast<std::size_t>(width * height), index);
  return p;
}

std::string Bmp(const Picture& p) { return EncodeBmp(p, BmpHeader::Windows, BmpPacking::None); }

class PictureStoreTest : public FolderTest {
 protected:
  Project MakeProject() {
    Project project;
    project.name = "P.HPJ";
    project.folder = std::filesystem::current_path().string();
    return project;
  }
};

TEST_F(PictureStoreTest, LooksInBitmapsThenBmrootThenRootThenTheProjectFolder) {
  WriteFile("listed/Pic.bmp", "listed");
  WriteFile("bm1/pic.bmp", "bm1");
  WriteFile("bm2/PIC.BMP", "bm2");
  WriteFile("bm2/only2.bmp", "bm2");
  WriteFile("root/pic.bmp", "root");
  WriteFile("pic.bmp", "project");
  Project project = MakeProject();
  auto found = [&](const char* name) { return ReadFile(FindPicture(project, name)); };
  EXPECT_EQ(found("pic.bmp"), "project");
  project.roots = {project.folder + "/root"};
  EXPECT_EQ(found("pic.bmp"), "root");
  project.bitmap_roots = {project.folder + "/bm1", project.folder + "/bm2"};
  EXPECT_EQ(found("Pic.Bmp"), "bm1");  // the first BMROOT folder, without regard to case
  EXPECT_EQ(found("ONLY2.bmp"), "bm2");
  project.bitmaps = {{"listed\\pic.bmp", project.folder + "/listed/Pic.bmp", 3}};
  EXPECT_EQ(found("PIC.bmp"), "listed");  // named by its file name
  EXPECT_EQ(FindPicture(project, "gone.bmp"), "");
}

Inline PictureNamed(const char* name, int line) {
  Inline piece;
  piece.kind = InlineKind::Picture;
  piece.text = name;
  piece.source_line = line;
  return piece;
}

TEST_F(PictureStoreTest, EachPictureIsStoredOnceAndAMissingOneIsToldOnceAFile) {
  WriteFile("a.bmp", Bmp(Solid(8, 8, 3)));
  WriteFile("copy.bmp", Bmp(Solid(8, 8, 3)));  // the same bytes under another name
  WriteFile("b.bmp", Bmp(Solid(4, 2, 5)));
  HelpModel model;
  for (const char* file : {"ONE.RTF", "ONE.RTF", "TWO.RTF"}) {
    Topic topic;
    topic.file = file;
    topic.number = static_cast<int>(model.topics.size()) + 1;
    Paragraph paragraph;
    paragraph.content = {PictureNamed("a.bmp", 10), PictureNamed("A.BMP", 11), PictureNamed("gone.bmp", 12),
                         PictureNamed("copy.bmp", 13), PictureNamed("b.bmp", 14)};
    topic.paragraphs.push_back(paragraph);
    model.topics.push_back(topic);
  }
  Diagnostics diagnostics;
  PictureStore store = StorePictures(MakeProject(), model, diagnostics);
  EXPECT_EQ(store.files.size(), 2u);
  EXPECT_EQ(store.Number("a.bmp"), 0);
  EXPECT_EQ(store.Number("A.bmp"), 0);
  EXPECT_EQ(store.Number("copy.bmp"), 0);
  EXPECT_EQ(store.Number("b.bmp"), 1);
  EXPECT_EQ(store.Number("gone.bmp"), -1);
  std::vector<std::string> lines;
  for (const Message& m : diagnostics.Messages()) lines.push_back(FormatMessage(m));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Warning 4792: ONE.RTF, topic 1: picture 'gone.bmp' not found: left out",
                       "Warning 4792: TWO.RTF, topic 3: picture 'gone.bmp' not found: left out"}));
  EXPECT_EQ(diagnostics.Messages()[0].place.source_line, 12);
}

std::uint32_t CULong(const std::string& b, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[i])); };
  if (byte(at) & 1) {
    std::uint32_t v = (byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24) / 2;
    at += 4;
    return v;
  }
  std::uint32_t v = (byte(at) | byte(at + 1) << 8) / 2;
  at += 2;
  return v;
}

// The stored picture read field by field as a help viewer reads it.
TEST(PictureFileTest, StoresTheBitmapPackedWhenThatIsSmaller) {
  for (bool repetitive : {true, false}) {
    BmpImage image;
    image.width = 16;
    image.height = 4;
    image.bit_count = 8;
    image.x_pels_per_metre = 3780;  // 96 dots an inch
    image.palette = {{1, 2, 3}, {4, 5, 6}};
    image.pixels.assign(64, '\1');
    if (!repetitive)  // bytes with no repeats: LZ77 would only make them longer
      for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<char>(i * 97 + 13);
    std::string file = PictureFileBytes(image);
    ASSERT_EQ(file.substr(0, 8), std::string("lP\1\0\x08\0\0\0", 8));
    std::size_t at = 8;
    EXPECT_EQ(file[at], 6);  // a DIB
    std::uint8_t packing = static_cast<std::uint8_t>(file[at + 1]);
    EXPECT_EQ(packing, repetitive ? 2 : 0);
    at += 2;
    EXPECT_EQ(CULong(file, at), 96u);
    EXPECT_EQ(CULong(file, at), 96u);  // none given: the screen's
    EXPECT_EQ(static_cast<std::uint8_t>(file[at++]), 2u);  // planes 1, as a cushort
    EXPECT_EQ(static_cast<std::uint8_t>(file[at++]), 16u);  // 8 bits
    EXPECT_EQ(CULong(file, at), 16u);
    EXPECT_EQ(CULong(file, at), 4u);
    EXPECT_EQ(CULong(file, at), 2u);  // colours
    EXPECT_EQ(CULong(file, at), 0u);  // none important
    std::uint32_t size = CULong(file, at);
    EXPECT_EQ(CULong(file, at), 0u);  // no hotspots
    std::uint32_t offset = static_cast<std::uint8_t>(file[at]) | static_cast<std::uint8_t>(file[at + 1]) << 8;
    at += 8;
    EXPECT_EQ(file.substr(at, 8), std::string("\1\2\3\0\4\5\6\0", 8));
    std::string data = file.substr(8 + offset);
    ASSERT_EQ(data.size(), size);
    EXPECT_EQ(repetitive ? Lz77Decode(data).data : data, image.pixels);
  }
}

}  // namespace
