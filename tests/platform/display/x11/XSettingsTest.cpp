// The XSETTINGS value as a manager writes it, read in either byte order;
// a damaged one is dropped whole.

#include "XSettingsOwner.h"
#include "display/x11/XSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(XSettingsTest, ReadsStringsInEitherByteOrderAndRefusesDamage)
{
	std::map<std::string, std::string> written = {{"Net/IconThemeName",
													  "Papirus-Dark"},
		{"Gtk/FontName", "Sans 10"}, {"Net/ThemeName", ""}};
	for (bool bigEndian : {false, true}) {
		std::vector<uint8_t> data = XSettingsOwner::Encode(written, bigEndian,
			7);
		std::map<std::string, std::string> read;
		ASSERT_TRUE(
			BPrivate::XSettings::ParseStrings(data.data(), data.size(), &read));
		EXPECT_EQ(read, written) << (bigEndian ? "MSB first" : "LSB first");

		// Cut anywhere, the value is refused and nothing is taken.
		for (size_t length = 0; length < data.size(); length += 3) {
			std::map<std::string, std::string> cut = {{"kept", "as it was"}};
			EXPECT_FALSE(
				BPrivate::XSettings::ParseStrings(data.data(), length, &cut))
				<< length;
			EXPECT_EQ(cut.size(), 1u);
		}
	}

	// A count far beyond the bytes, or an unknown kind of setting.
	std::vector<uint8_t> data = XSettingsOwner::Encode(written, false, 1);
	data[8] = 0xff;
	data[9] = 0xff;
	std::map<std::string, std::string> read;
	EXPECT_FALSE(
		BPrivate::XSettings::ParseStrings(data.data(), data.size(), &read));
	data = XSettingsOwner::Encode(written, false, 1);
	data[12] = 9;
	EXPECT_FALSE(
		BPrivate::XSettings::ParseStrings(data.data(), data.size(), &read));
}

} // namespace
