#ifndef _ALERT_H
#define _ALERT_H

#include <Window.h>

#include <memory>

class BButton;
class BInvoker;

enum alert_type {
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT
};

enum button_width {
	B_WIDTH_AS_USUAL,
	B_WIDTH_FROM_WIDEST,
	B_WIDTH_FROM_LABEL
};

enum button_spacing {
	B_EVEN_SPACING = 0,
	B_OFFSET_SPACING
};

// A modal window with a text and one to three buttons, numbered 0 to 2 from
// left to right. The rightmost button is the default one: Enter presses it.
// A button's shortcut key (SetShortcut) presses it too; an alert with a
// single button also takes Escape for it. Go() shows the alert and returns
// the index of the button pressed (-1 when the alert went away without
// one); either way the alert deletes itself.
class BAlert : public BWindow {
public:
	BAlert(const char* title, const char* text, const char* button0,
		const char* button1 = NULL, const char* button2 = NULL,
		button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);
	BAlert(const char* title, const char* text, const char* button0,
		const char* button1, const char* button2, button_width width,
		button_spacing spacing, alert_type type = B_INFO_ALERT);
	virtual ~BAlert();

	void SetShortcut(int32 index, char key);
	char Shortcut(int32 index) const;

	// Blocks the calling thread until a button is pressed (a window thread
	// that calls it stops handling its own messages meanwhile, so that
	// nothing reaches it before the user has answered).
	int32 Go();
	// Returns at once; the invoker's message, with the index in "which", is
	// sent when a button is pressed. A NULL invoker just shows the alert.
	status_t Go(BInvoker* invoker);

	virtual void MessageReceived(BMessage* message);
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual bool QuitRequested();

	BButton* ButtonAt(int32 index) const;
	const char* Text() const;
	alert_type Type() const;

	struct Wait;

private:
	void _Init(const char* text, const char* button0, const char* button1,
		const char* button2, button_width width, button_spacing spacing,
		alert_type type);
	void _AddButtons(BView* parent, const char* const labels[],
		const float widths[], BRect row, button_spacing spacing);
	void _Press(int32 index);
	bool _HandleKey(BMessage* message);

	struct Data;
	std::unique_ptr<Data> fData;
};

#endif
