/*
 * Runs a table of error code and request pairs through x11_error_is_harmless and compares each
 * verdict with the expected one.
 */
#include "display/x11/X11Errors.h"

#include <gtest/gtest.h>

using BPrivate::x11_error_is_harmless;

namespace {

struct ErrorCase {
	uint8_t code;
	uint8_t request;
	bool harmless;
};

// BadMatch is a race only for a focus; elsewhere it is a fault of ours.
const ErrorCase kErrorCases[] = {
	{XCB_WINDOW, XCB_CONFIGURE_WINDOW, true},
	{XCB_WINDOW, XCB_SEND_EVENT, true},
	{XCB_DRAWABLE, XCB_PUT_IMAGE, true},
	{XCB_MATCH, XCB_SET_INPUT_FOCUS, true},
	{XCB_MATCH, XCB_CONFIGURE_WINDOW, false},
	{XCB_VALUE, XCB_CHANGE_PROPERTY, false},
	{XCB_ALLOC, XCB_CREATE_PIXMAP, false},
	{XCB_ATOM, XCB_GET_PROPERTY, false},
};

} // namespace


TEST(X11Errors, OnlyTheKnownRacesAreHarmless)
{
	for (const ErrorCase& test : kErrorCases) {
		// Zeroed, so fields the table doesn't set, such as resource_id, are 0 in each case.
		xcb_generic_error_t error = {};
		error.error_code = test.code;
		error.major_code = test.request;
		// The int casts make a failure print both codes as numbers; a uint8_t would stream as a
		// character.
		EXPECT_EQ(test.harmless, x11_error_is_harmless(&error))
			<< "error " << int(test.code) << " of request "
			<< int(test.request);
	}
}
