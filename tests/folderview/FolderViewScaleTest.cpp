// The folder view on a headless screen at scale 2, as on a HiDPI desktop:
// the same layout in the kits' coordinates, each unit 2 x 2 device pixels.
// Every case of this program runs at that scale.

#include "FolderViewPixels.h"

#include <InterfaceDefs.h>
#include <Node.h>

#include "render/ClipRegion.h"

#include <cstdlib>
#include <vector>

namespace {

const int32 kScale = 2;

class FolderViewScaleTest : public FolderViewPixelTest {
protected:
	void SetUp() override
	{
		setenv("TUCKBOX_SCALE", "2", 1);
		FolderViewPixelTest::SetUp();
	}

	// The device pixels brought back to units, one pixel per block, and
	// how many blocks outside areas of text and slanted lines are not of one
	// colour: a shape off by a device pixel splits blocks.
	FrameBuffer Units(const FrameBuffer& device,
		const std::vector<IntRect>& text, int32* uneven)
	{
		FrameBuffer units(device.Width() / kScale, device.Height() / kScale);
		*uneven = 0;
		for (int32 y = 0; y < units.Height(); y++) {
			for (int32 x = 0; x < units.Width(); x++) {
				uint32 pixel = device.PixelAt(x * kScale, y * kScale);
				units.SetPixel(x, y, pixel);
				bool inText = false;
				for (const IntRect& area : text)
					inText |= area.Contains(x, y);
				for (int32 dy = 0; dy < kScale && !inText; dy++) {
					for (int32 dx = 0; dx < kScale; dx++) {
						if (device.PixelAt(x * kScale + dx, y * kScale + dy)
							!= pixel) {
							(*uneven)++;
							dy = kScale;
							break;
						}
					}
				}
			}
		}
		return units;
	}

	// The dragger's hatching (slanted lines) over the top left corner, and
	// the title left of the toggle box.
	std::vector<IntRect> TitleStrip()
	{
		return {IntRect{0, 0, 7, 7},
			IntRect{2, 1, (int32)ToggleBox().x - 1, 13}};
	}
};

TEST_F(FolderViewScaleTest, OutlineTitleStripAndToggleLandOnTwiceTheirPixels)
{
	ShowView(fPath);
	FrameBuffer device = Pixels();
	ASSERT_EQ(device.Width(), 201 * kScale);
	ASSERT_EQ(device.Height(), 201 * kScale);
	int32 uneven;
	FrameBuffer units = Units(device, TitleStrip(), &uneven);
	EXPECT_EQ(uneven, 0);
	ExpectFrame(units, true, kBlack);

	// Input stays in the kits' coordinates: a click on the toggle box.
	ASSERT_TRUE(BTesting::Click(ToggleCentreOnScreen()));
	EXPECT_EQ(ViewBounds().Height(), 14);
	units = Units(Pixels(), TitleStrip(), &uneven);
	EXPECT_EQ(uneven, 0);
	ExpectFrame(units, false, kBlack);
}

TEST_F(FolderViewScaleTest, RowsShowTheirIconsByWholePixelsAndSharpNames)
{
	// Every row its own icon: column x of the icon is colour index x * 13,
	// its last row transparent.
	std::vector<uint8> icon(256);
	for (int32 i = 0; i < 256; i++)
		icon[i] = i >= 240 ? B_TRANSPARENT_MAGIC_CMAP8 : (uint8)((i % 16) * 13);
	Create({"alpha", "beta"});
	for (const char* name : {"alpha", "beta"}) {
		BNode node(In(name).c_str());
		ASSERT_EQ(node.WriteAttr("BEOS:M:STD_ICON", 'BBMP', 0, icon.data(),
					  icon.size()),
			(ssize_t)icon.size());
	}
	ShowView(fPath);
	ASSERT_EQ(ShownRows(), (std::vector<std::string>{"alpha", "beta"}));

	// Rows at y = 16 and 35 in the view (which stands at the window's top
	// left), their icons one unit in, their labels 17 units in.
	std::vector<IntRect> text = TitleStrip();
	for (int32 row = 0; row < 2; row++) {
		int32 top = 16 + 19 * row;
		text.push_back(IntRect{2 + 17, top + 1, 190, top + 16});
	}
	FrameBuffer device = Pixels();
	int32 uneven;
	FrameBuffer units = Units(device, text, &uneven);
	EXPECT_EQ(uneven, 0);

	const rgb_color* colours = system_colors()->color_list;
	for (int32 row = 0; row < 2; row++) {
		int32 left = 2 + 1;
		int32 top = 16 + 19 * row + 1;
		for (int32 y = 0; y < 16; y++) {
			for (int32 x = 0; x < 16; x++) {
				rgb_color expected = y == 15 ? kWhite : colours[x * 13];
				ASSERT_EQ(units.ColorAt(left + x, top + y), expected)
					<< "row " << row << ", icon pixel " << x << "," << y;
			}
		}
		// The name in black on white, drawn at device resolution: dark
		// device pixels, and some block that is not of one colour.
		int32 dark = 0;
		int32 split = 0;
		for (int32 y = top * kScale; y < (top + 15) * kScale; y += kScale) {
			for (int32 x = 19 * kScale; x < 60 * kScale; x += kScale) {
				dark += device.ColorAt(x, y).red < 64;
				split += device.PixelAt(x + 1, y + 1) != device.PixelAt(x, y);
			}
		}
		EXPECT_GT(dark, 10) << "row " << row;
		EXPECT_GT(split, 0) << "row " << row;
	}
}

} // namespace
