// Rows named in every script, drawn on the headless screen: each label is
// as wide as the text it shows, which is neither cut off nor short of it.

#include "FolderViewPixels.h"

#include <StringView.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kNames = {
	"\u0633\u0644\u0627\u0645.txt",
	"\u05e9\u05dc\u05d5\u05dd",
	"notes \u05e9\u05dc\u05d5\u05dd 2",
	"\u0915\u094d\u0937\u092e\u093e",
	"\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35",
	"\u65e5\u672c\u8a9e\u306e\u30d5\u30a1\u30a4\u30eb",
	"Cafe\u0301",
	"Caf\u00e9 menu",
	"party \U0001f389\U0001f642",
	"bad\xff\xfename",
	"AVATAR To Wa.txt",
};

struct Label {
	std::string name;
	BRect frame; // in the window
	float width;
	rgb_color background;
};

class FolderViewNamesTest : public FolderViewPixelTest {
protected:
	std::vector<Label> Labels()
	{
		apptest::WindowLock lock(fWindow);
		std::vector<Label> labels;
		for (int32 i = 0; BView* child = fView->ChildAt(i); i++) {
			FileView* row = dynamic_cast<FileView*>(child);
			BStringView* label = row != NULL
				? dynamic_cast<BStringView*>(row->ChildAt(0))
				: NULL;
			if (label == NULL)
				continue;
			BRect frame = label->Frame().OffsetByCopy(row->Frame().left,
				row->Frame().top);
			labels.push_back(Label{row->GetName(), frame,
				label->StringWidth(label->Text()), label->ViewColor()});
		}
		return labels;
	}
};

TEST_F(FolderViewNamesTest, EachLabelIsAsWideAsItsDrawnName)
{
	Create(kNames);
	ShowView(fPath);
	{
		// Tall enough for every row.
		apptest::WindowLock lock(fWindow);
		fWindow->ResizeTo(200, 19 * kNames.size() + 40);
	}
	std::vector<Label> labels = Labels();
	ASSERT_EQ(labels.size(), kNames.size());
	FrameBuffer pixels = Pixels();
	for (const Label& label : labels) {
		ASSERT_LT(label.frame.bottom, pixels.Height()) << label.name;
		EXPECT_EQ(label.frame.Width(), label.width) << label.name;
		int32 left = (int32)label.frame.left, right = (int32)label.frame.right;
		int32 inkLeft = INT32_MAX, inkRight = INT32_MIN, coloured = 0;
		for (int32 y = (int32)label.frame.top; y <= label.frame.bottom; y++) {
			// Up to the row's end, two pixels past the label.
			for (int32 x = left; x <= right + 2; x++) {
				rgb_color c = pixels.ColorAt(x, y);
				if (c == label.background)
					continue;
				inkLeft = std::min(inkLeft, x);
				inkRight = std::max(inkRight, x);
				coloured += std::max({c.red, c.green, c.blue})
						- std::min({c.red, c.green, c.blue})
					> 60;
			}
		}
		// Glyphs begin and end within a couple of pixels of their advance.
		EXPECT_LE(inkLeft, left + 3) << label.name;
		EXPECT_GE(inkRight, right - 3) << label.name;
		EXPECT_LE(inkRight, right) << label.name;
		if (label.name.find("\U0001f642") != std::string::npos)
			EXPECT_GT(coloured, 20) << "the emoji in colour";
		else
			EXPECT_EQ(coloured, 0) << label.name;
	}
}

} // namespace
