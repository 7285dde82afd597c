/*
 * Lays out and runs a modal window that shows a text and one to three buttons. _Init measures the
 * labels, derives the window's size from them, wraps the text to that width and then places the
 * buttons. Clicks arrive as messages and keys are caught before dispatch, but both end in _Press,
 * which accepts one answer, reports it and posts the quit request. The answer goes to an invoker,
 * or to a thread blocked in Go through a Wait record that both sides hold, because the window may
 * be deleted before the waiting thread wakes.
 */
#include <Alert.h>

#include <Button.h>
#include <Errors.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <Invoker.h>
#include <Message.h>
#include <View.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctype.h>
#include <string>
#include <vector>

#include "TextBaseline.h"
#include "render/FontEngine.h"
#include "support/ConditionVariable.h"

using BPrivate::ConditionVariable;
using BPrivate::Mutex;
using BPrivate::MutexLocker;

namespace {

const uint32 kButtonPressed = 'ALTB';

const float kMargin = 10;
const float kStripWidth = 30;
const float kIconSize = 32;
// The icon's box spans x 14 to 45, straddling the edge of the strip, so text starting at 60 stays
// clear of it.
const float kTextLeftWithIcon = 60;
const float kMinimumWidth = 310;
const float kButtonSpacing = 10;
const float kMinimumButtonWidth = 75;

const rgb_color kPanel = {216, 216, 216, 255};
const rgb_color kStrip = {184, 184, 184, 255};
const rgb_color kText = {0, 0, 0, 255};


// Breaks text into lines no wider than width: at spaces where it can, inside
// a word where it must, and at every newline.
std::vector<std::string>
wrap_text(const char* text, float width, const BFont& font)
{
	std::vector<std::string> lines;
	if (text == NULL)
		return lines;
	const char* paragraph = text;
	while (true) {
		const char* end = strchr(paragraph, '\n');
		std::string rest(paragraph,
			end != NULL ? end - paragraph : strlen(paragraph));
		// The test comes last so that an empty paragraph still yields one empty line; two newlines
		// in a row therefore show as a blank line.
		do {
			if (font.StringWidth(rest.c_str()) <= width) {
				lines.push_back(rest);
				break;
			}
			// The longest prefix that fits, by whole characters.
			size_t fits = 0;
			// Byte offset of the last space inside the fitting prefix. With room for "hello wor"
			// out of "hello world" it is 5, so the line becomes "hello" and "world" is carried
			// over.
			size_t lastSpace = std::string::npos;
			for (size_t i = 0; i < rest.size();) {
				int32 bytes;
				FontEngine::DecodeUTF8(rest.c_str() + i, rest.size() - i,
					&bytes);
				if (font.StringWidth(rest.c_str(), i + bytes) > width)
					break;
				if (rest[i] == ' ')
					lastSpace = i;
				i += bytes;
				fits = i;
			}
			// A space at offset 0 is no use as a break, since it would give an empty line. Taking
			// at least one byte makes every pass shorten rest, so the loop ends even when width is
			// smaller than a single character.
			size_t cut = lastSpace != std::string::npos && lastSpace > 0
				? lastSpace
				: std::max<size_t>(fits, 1);
			// Never split a character, even when not one fits.
			while (cut < rest.size() && ((uint8)rest[cut] & 0xc0) == 0x80)
				cut++;
			lines.push_back(rest.substr(0, cut));
			// The spaces at the break are dropped, so a continued line doesn't begin with them. If
			// only spaces were left, rest becomes empty and no further line is added.
			size_t next = cut;
			while (next < rest.size() && rest[next] == ' ')
				next++;
			rest.erase(0, next);
		} while (!rest.empty());
		if (end == NULL)
			break;
		paragraph = end + 1;
	}
	return lines;
}


// How many buttons the labels name: up to the first missing one, and one
// "OK" when none is named (an alert always has a way out).
int32
take_labels(const char* labels[3])
{
	int32 count = 0;
	// A gap ends the list: with labels 0 and 2 given but 1 missing, the count is 1 and label 2 is
	// ignored.
	while (count < 3 && labels[count] != NULL)
		count++;
	if (count == 0) {
		// Written into the caller's array, so the caller must read its labels after this call.
		labels[0] = "OK";
		count = 1;
	}
	return count;
}


// Fills widths[0] to widths[count - 1]. For labels 30 and 80 wide, the padding of 20 gives 50 and
// 100 with B_WIDTH_FROM_LABEL. The minimum of 75 makes that 75 and 100 otherwise, and
// B_WIDTH_FROM_WIDEST then raises both to 100.
void
button_widths(const char* const labels[], int32 count, button_width width,
	const BFont& font, float widths[])
{
	float widest = 0;
	for (int32 i = 0; i < count; i++) {
		float labelWidth = font.StringWidth(labels[i]) + 20;
		widths[i] = width == B_WIDTH_FROM_LABEL
			? labelWidth
			: std::max(kMinimumButtonWidth, labelWidth);
		widest = std::max(widest, widths[i]);
	}
	if (width == B_WIDTH_FROM_WIDEST)
		std::fill(widths, widths + count, widest);
}


// The alert's background: the icon strip, the icon and the text.
class AlertView : public BView {
public:
	// The lines arrive already wrapped. Draw doesn't wrap again, so the view relies on the width
	// and font that _Init measured with.
	AlertView(BRect frame, alert_type type, std::vector<std::string> lines,
		float textLeft) :
		BView(frame, "TextView", B_FOLLOW_ALL, B_WILL_DRAW),
		fType(type),
		fLines(std::move(lines)),
		fTextLeft(textLeft)
	{
		SetViewColor(kPanel);
	}

	void Draw(BRect updateRect) override
	{
		SetDrawingMode(B_OP_COPY);
		SetHighColor(kPanel);
		FillRect(Bounds());
		if (fType != B_EMPTY_ALERT) {
			SetHighColor(kStrip);
			FillRect(BRect(0, 0, kStripWidth - 1, Bounds().bottom));
			// Must come before the text: _DrawIcon changes the view's font and high colour. It
			// puts the plain font back itself, and the colour is set again below.
			_DrawIcon(BPoint(kStripWidth - kIconSize / 2, kMargin - 4));
		}

		font_height height;
		GetFontHeight(&height);
		float lineHeight = height.ascent + height.descent + height.leading;
		// DrawString takes a baseline, so the first line sits one ascent below the top margin.
		float y = kMargin + height.ascent;
		SetHighColor(kText);
		for (const std::string& line : fLines) {
			DrawString(line.c_str(), BPoint(fTextLeft, y));
			y += lineHeight;
		}
	}

private:
	void _DrawIcon(BPoint where)
	{
		rgb_color color;
		const char* sign;
		switch (fType) {
			case B_IDEA_ALERT:
				color = make_color(255, 203, 0);
				sign = "?";
				break;
			case B_WARNING_ALERT:
				color = make_color(255, 136, 0);
				sign = "!";
				break;
			case B_STOP_ALERT:
				color = make_color(208, 0, 0);
				sign = "!";
				break;
			case B_INFO_ALERT:
			default:
				color = make_color(0, 96, 192);
				sign = "i";
				break;
		}
		BRect box(where.x, where.y, where.x + kIconSize - 1,
			where.y + kIconSize - 1);
		SetHighColor(color);
		FillRect(box.InsetByCopy(2, 2));
		SetHighColor(make_color(0, 0, 0));
		StrokeRect(box.InsetByCopy(2, 2));

		BFont font(be_bold_font);
		font.SetSize(22);
		SetFont(&font);
		font_height height;
		font.GetHeight(&height);
		// Centres the sign across the box; rounding down keeps it on a whole pixel.
		float x = box.left
			+ std::floor((kIconSize - font.StringWidth(sign)) / 2);
		float y = BPrivate::centred_baseline(box.top, kIconSize, height);
		SetHighColor(make_color(255, 255, 255));
		DrawString(sign, BPoint(x, y));
		// GetFontHeight and the text lines in Draw use the view's current font, so leaving the
		// bold one set would spoil both the spacing and the wrapping.
		SetFont(be_plain_font);
	}

	alert_type fType;
	std::vector<std::string> fLines;
	float fTextLeft;
};

} // namespace


// The meeting point of the thread in Go and the window's thread. which is meaningful once done is
// true, and stays -1 when the alert goes away unanswered.
struct BAlert::Wait {
	Mutex lock;
	ConditionVariable changed;
	bool done GUARDED_BY(lock) = false;
	int32 which GUARDED_BY(lock) = -1;
};


// Entries of buttons and shortcuts below count are in use, and a shortcut of 0 means none. wait is
// set only by the blocking Go and invoker only by the other one; the alert deletes the invoker.
struct BAlert::Data {
	std::string text;
	alert_type type = B_INFO_ALERT;
	BButton* buttons[3] = {NULL, NULL, NULL};
	char shortcuts[3] = {0, 0, 0};
	int32 count = 0;
	bool pressed = false;
	std::shared_ptr<Wait> wait;
	BInvoker* invoker = NULL;
};


BAlert::BAlert(const char* title, const char* text, const char* button0,
	const char* button1, const char* button2, button_width width,
	alert_type type) :
	BWindow(BRect(0, 0, kMinimumWidth - 1, 99), title, B_MODAL_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_CLOSABLE
			| B_ASYNCHRONOUS_CONTROLS),
	fData(new Data)
{
	_Init(text, button0, button1, button2, width, B_EVEN_SPACING, type);
}


BAlert::BAlert(const char* title, const char* text, const char* button0,
	const char* button1, const char* button2, button_width width,
	button_spacing spacing, alert_type type) :
	BWindow(BRect(0, 0, kMinimumWidth - 1, 99), title, B_MODAL_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_CLOSABLE
			| B_ASYNCHRONOUS_CONTROLS),
	fData(new Data)
{
	_Init(text, button0, button1, button2, width, spacing, type);
}


BAlert::~BAlert()
{
	// Gone without an answer (the application quit, say): let Go return.
	if (fData->wait) {
		MutexLocker guard(fData->wait->lock);
		// An answer already given by _Press must not be overwritten with -1, as the waiting thread
		// may not have read it yet.
		if (!fData->wait->done) {
			fData->wait->done = true;
			fData->wait->which = -1;
			fData->wait->changed.NotifyAll();
		}
	}
	delete fData->invoker;
}


// The order matters: the button widths set the window's width, that sets the wrapping width, and
// the number of lines then sets the height and the buttons' row.
void
BAlert::_Init(const char* text, const char* button0, const char* button1,
	const char* button2, button_width width, button_spacing spacing,
	alert_type type)
{
	fData->text = text != NULL ? text : "";
	fData->type = type;

	const char* labels[3] = {button0, button1, button2};
	fData->count = take_labels(labels);
	const BFont* font = be_plain_font;
	float buttonWidths[3] = {0, 0, 0};
	button_widths(labels, fData->count, width, *font, buttonWidths);

	float textLeft = type == B_EMPTY_ALERT ? kMargin : kTextLeftWithIcon;
	float buttonsWidth = 0;
	for (int32 i = 0; i < fData->count; i++)
		buttonsWidth += buttonWidths[i] + (i > 0 ? kButtonSpacing : 0);
	// Three buttons of 75 with an icon need 60 + 245 + 10 = 315, which beats the minimum of 310.
	// Offset spacing asks for 20 more, so the leftmost button stands apart from the rest even in
	// the narrowest window.
	float windowWidth = std::max(kMinimumWidth,
		textLeft + buttonsWidth + kMargin
			+ (spacing == B_OFFSET_SPACING ? 20 : 0));

	std::vector<std::string> lines = wrap_text(fData->text.c_str(),
		windowWidth - textLeft - kMargin, *font);
	font_height height;
	font->GetHeight(&height);
	float lineHeight = height.ascent + height.descent + height.leading;
	float buttonHeight = std::ceil(height.ascent + height.descent) + 10;
	float textBottom = kMargin + lines.size() * lineHeight;
	// A short text must not pull the buttons up into the icon, which reaches down to 38.
	if (type != B_EMPTY_ALERT)
		textBottom = std::max(textBottom, kMargin - 4 + kIconSize);
	float buttonTop = textBottom + kMargin;
	float windowHeight = buttonTop + buttonHeight + kMargin;

	// Rectangles include their last pixel, so a window 310 wide has a right edge of 309. The view
	// below takes Bounds(), so the resize has to come first.
	ResizeTo(windowWidth - 1, windowHeight - 1);
	AlertView* view = new AlertView(Bounds(), type, lines, textLeft);
	AddChild(view);
	_AddButtons(view, labels, buttonWidths,
		BRect(textLeft, buttonTop, windowWidth - kMargin,
			buttonTop + buttonHeight - 1),
		spacing);

	// The last button is the rightmost and the default; _HandleKey also gives it Enter.
	// take_labels makes count at least 1, so the index is valid.
	fData->buttons[fData->count - 1]->MakeDefault(true);
	// One button: Escape takes it too.
	if (fData->count == 1)
		fData->shortcuts[0] = B_ESCAPE;
	CenterOnScreen();
}


// Right to left from row's right edge; with offset spacing the leftmost of
// several sits at row's left edge, by the text.
void
BAlert::_AddButtons(BView* parent, const char* const labels[],
	const float widths[], BRect row, button_spacing spacing)
{
	// right is the first pixel past the button. With right at 300 and a width of 75 the frame runs
	// from 225 to 299, and the next button's right becomes 215.
	float right = row.right;
	for (int32 i = fData->count - 1; i >= 0; i--) {
		float left = right - widths[i];
		if (spacing == B_OFFSET_SPACING && i == 0 && fData->count > 1)
			left = row.left;
		BMessage* message = new BMessage(kButtonPressed);
		// The index travels in the message, which is how MessageReceived knows the button.
		message->AddInt32("which", i);
		BButton* button = new BButton(BRect(left, row.top, left + widths[i] - 1,
										  row.bottom),
			"_b", labels[i], message);
		parent->AddChild(button);
		button->SetTarget(this);
		fData->buttons[i] = button;
		right = left - kButtonSpacing;
	}
}


// An index without a button is ignored, and a key of 0 removes the shortcut. On a one-button alert
// this replaces the Escape set by _Init.
void
BAlert::SetShortcut(int32 index, char key)
{
	if (index >= 0 && index < fData->count)
		fData->shortcuts[index] = key;
}


char
BAlert::Shortcut(int32 index) const
{
	if (index >= 0 && index < fData->count)
		return fData->shortcuts[index];
	return 0;
}


// Blocks the caller until a button is chosen and returns its index, or -1 when the alert is
// destroyed first.
int32
BAlert::Go()
{
	std::shared_ptr<Wait> wait = std::make_shared<Wait>();
	// Must be stored before Show, as the window's thread may answer or be destroyed as soon as it
	// runs.
	fData->wait = wait;
	Show();
	// From here on the alert belongs to its own thread and may be gone at
	// any moment: only the shared wait is touched.
	MutexLocker guard(wait->lock);
	// The predicate is tested under the lock, so an answer given before this thread starts to wait
	// isn't missed.
	wait->changed.Wait(guard,
		[&]() REQUIRES(wait->lock) { return wait->done; });
	return wait->which;
}


// Returns at once; the answer comes later through the invoker, which the alert owns from here on.
// NULL is accepted and means nobody is told.
status_t
BAlert::Go(BInvoker* invoker)
{
	fData->invoker = invoker;
	Show();
	return B_OK;
}


void
BAlert::_Press(int32 index)
{
	if (fData->pressed || index < 0 || index >= fData->count)
		return;
	// Later clicks or keys may already be queued before the window quits. The flag turns them
	// away, so the first answer stands.
	fData->pressed = true;
	if (fData->invoker != NULL && fData->invoker->Message() != NULL) {
		// Works on a copy, so the invoker's own message stays as it was. Any "which" already in it
		// is removed, or a reader would find that value before the index added here.
		BMessage message(*fData->invoker->Message());
		message.RemoveName("which");
		message.AddInt32("which", index);
		fData->invoker->Invoke(&message);
	}
	if (fData->wait) {
		MutexLocker guard(fData->wait->lock);
		fData->wait->done = true;
		fData->wait->which = index;
		fData->wait->changed.NotifyAll();
	}
	// Quits through the loop, once this message is done with.
	PostMessage(B_QUIT_REQUESTED);
}


// Returns true when the key is used up and must not reach the views. The caller's shortcuts are
// tried first, so one set to Enter or Escape overrides the built-in meaning.
bool
BAlert::_HandleKey(BMessage* message)
{
	const char* bytes = NULL;
	char key = 0;
	if (message->FindString("bytes", &bytes) == B_OK && bytes != NULL
		&& bytes[0] != '\0' && bytes[1] == '\0')
		key = bytes[0];
	else {
		int8 byte;
		int32 raw;
		if (message->FindInt8("byte", &byte) == B_OK)
			key = byte;
		else if (message->FindInt32("raw_char", &raw) == B_OK)
			key = (char)raw;
	}
	if (key == 0)
		return false;

	for (int32 i = 0; i < fData->count; i++) {
		char shortcut = fData->shortcuts[i];
		// Letters match in either case: a shortcut of 'd' is pressed by 'D' too. Other keys must
		// match exactly.
		if (shortcut != 0
			&& (shortcut == key
				|| (isalpha((uint8)key)
					&& tolower((uint8)shortcut) == tolower((uint8)key)))) {
			_Press(i);
			return true;
		}
	}
	if (key == B_ENTER || key == '\r') {
		_Press(fData->count - 1);
		return true;
	}
	// An Escape that is nobody's shortcut is swallowed without an answer; other unmatched keys go
	// on to the view in focus.
	return key == B_ESCAPE;
}


void
BAlert::DispatchMessage(BMessage* message, BHandler* handler)
{
	// The alert answers its keys itself, whichever view has the focus.
	if (message->what == B_KEY_DOWN && _HandleKey(message))
		return;
	BWindow::DispatchMessage(message, handler);
}


void
BAlert::MessageReceived(BMessage* message)
{
	if (message->what == kButtonPressed) {
		int32 which;
		// A message without an index is dropped, and _Press checks the range of one that has it.
		if (message->FindInt32("which", &which) == B_OK)
			_Press(which);
		return;
	}
	BWindow::MessageReceived(message);
}


bool
BAlert::QuitRequested()
{
	// Lets the quit request posted by _Press close the window.
	return true;
}


BButton*
BAlert::ButtonAt(int32 index) const
{
	if (index < 0 || index >= fData->count)
		return NULL;
	return fData->buttons[index];
}


const char*
BAlert::Text() const
{
	return fData->text.c_str();
}


alert_type
BAlert::Type() const
{
	return fData->type;
}
