/*
 * Writes framebuffers as PNG files in a temporary folder and reads them back, comparing size and
 * pixels. The failure cases check that bad paths, empty framebuffers and damaged files come back
 * as status codes, and that a failed read does not touch its target.
 */
#include <gtest/gtest.h>

#include <Errors.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "render/PNG.h"

#include "TempFolder.h"

namespace {

class PNGFiles : public ::testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(fFolder.IsValid()); }
	std::string Path(const char* leaf) { return fFolder.Path() + "/" + leaf; }

	TempFolder fFolder{"/tmp"};
};

} // namespace


TEST_F(PNGFiles, WrittenPixelsReadBackExactly)
{
	// A wrapped framebuffer with padded rows, to check the stride is honoured.
	const int32 width = 5, height = 3, stride = 8 * 4;
	// Each row uses five of its eight pixels; the other three are padding that must not reach the
	// file.
	uint32 bits[8 * 3] = {};
	FrameBuffer fb(bits, width, height, stride);
	// The factors keep each channel within a byte: the last pixel, (4, 2), is 0xffc8a038.
	for (int32 y = 0; y < height; y++)
		for (int32 x = 0; x < width; x++)
			fb.SetPixel(x, y,
				0xff000000 | (x * 50) << 16 | (y * 80) << 8 | (x * y * 7));
	std::string path = Path("image.png");
	ASSERT_EQ(WritePNG(fb, path.c_str()), B_OK);

	FrameBuffer back;
	ASSERT_EQ(ReadPNG(path.c_str(), &back), B_OK);
	ASSERT_EQ(back.Width(), width);
	ASSERT_EQ(back.Height(), height);
	for (int32 y = 0; y < height; y++)
		for (int32 x = 0; x < width; x++)
			EXPECT_EQ(back.PixelAt(x, y), fb.PixelAt(x, y)) << x << "," << y;
}


TEST_F(PNGFiles, ErrorsAreStatuses)
{
	FrameBuffer fb(2, 2);
	EXPECT_NE(WritePNG(fb, Path("no/such/folder/x.png").c_str()), B_OK);
	EXPECT_EQ(WritePNG(FrameBuffer(), Path("empty.png").c_str()), B_BAD_VALUE);

	// Shared by the failing reads below; its width of 1 is checked at the end.
	FrameBuffer back(1, 1);
	EXPECT_NE(ReadPNG(Path("missing.png").c_str(), &back), B_OK);

	std::string text = Path("text.png");
	FILE* file = fopen(text.c_str(), "w");
	ASSERT_NE(file, nullptr);
	fputs("not an image at all", file);
	fclose(file);
	EXPECT_EQ(ReadPNG(text.c_str(), &back), B_BAD_DATA);

	// A real PNG cut short.
	std::string good = Path("good.png");
	ASSERT_EQ(WritePNG(FrameBuffer(40, 40), good.c_str()), B_OK);
	// The signature and header chunk take 33 bytes, so the 40 x 40 size is still readable but the
	// file ends too early.
	ASSERT_EQ(truncate(good.c_str(), 60), 0);
	EXPECT_EQ(ReadPNG(good.c_str(), &back), B_BAD_DATA);
	EXPECT_EQ(back.Width(), 1) << "a failed read leaves the framebuffer alone";
}
