#ifndef _HEADLESS_BACKEND_H
#define _HEADLESS_BACKEND_H

#include "display/DisplayBackend.h"

namespace BPrivate {

// A screen without a device, for tests: input comes from the harness and
// the windows' pixels stay in their framebuffers. The screen is 1024 x 768
// unless TUCKBOX_SCREEN_SIZE says otherwise ("WIDTHxHEIGHT"), at the scale
// TUCKBOX_SCALE gives (1 unless set), so that tests can draw as on a HiDPI
// screen.
class HeadlessBackend : public DisplayBackend {
public:
	HeadlessBackend();

	status_t Init(DisplayInput* input) override;
	const char* Name() const override { return "headless"; }
	BRect ScreenFrame() const override { return fFrame; }
	int32 Scale() const override { return fScale; }

	void WindowCreated(int32 id, const DisplayWindowSettings& settings) override
	{
	}
	void WindowDestroyed(int32 id) override {}
	void WindowMoved(int32 id, BPoint leftTop) override {}
	void WindowResized(int32 id, float width, float height) override {}
	void WindowRetitled(int32 id, const char* title) override {}
	void WindowShown(int32 id) override {}
	void WindowHidden(int32 id) override {}
	// The pixels stay where tests read them.
	void Present(int32 id, const BRect* rects, int32 count,
		const PixelBuffer& pixels) override
	{
	}

private:
	BRect fFrame;
	int32 fScale;
};

} // namespace BPrivate

#endif
