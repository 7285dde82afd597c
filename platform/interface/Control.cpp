/*
 * Keeps the label, value and enabled state that controls share, and sends the control's message
 * when it is invoked. Invoke works on a stamped copy, so the message the control keeps does not
 * change from one use to the next.
 */
#include <Control.h>

#include "InvokerPrivate.h"
#include "RedrawOnChange.h"

#include <Message.h>
#include <Window.h>


BControl::BControl(BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags) :
	BView(frame, name, resizingMode, flags),
	BInvoker(message, NULL, NULL),
	fLabel(label != NULL ? label : ""),
	fHasLabel(label != NULL),
	fValue(B_CONTROL_OFF),
	fEnabled(true)
{
}


BControl::~BControl()
{
}


void
BControl::AttachedToWindow()
{
	// Without a target of its own a control talks to its window.
	if (!Messenger().IsValid() && Window() != NULL)
		SetTarget(Window());
}


void
BControl::SetLabel(const char* label)
{
	// The string alone cannot tell no label from an empty one; the flag lets Label() return NULL
	// for the first.
	fHasLabel = label != NULL;
	fLabel = label != NULL ? label : "";
	Invalidate();
}


const char*
BControl::Label() const
{
	return fHasLabel ? fLabel.c_str() : NULL;
}


void
BControl::SetValue(int32 value)
{
	BPrivate::redraw_on_change(this, &fValue, value);
}


int32
BControl::Value() const
{
	return fValue;
}


void
BControl::SetEnabled(bool enabled)
{
	BPrivate::redraw_on_change(this, &fEnabled, enabled);
}


bool
BControl::IsEnabled() const
{
	return fEnabled;
}


status_t
BControl::Invoke(BMessage* message)
{
	BMessage copy;
	status_t status = BPrivate::stamp_invocation(this, message, this,
		"be:value", &copy);
	if (status != B_OK)
		return status;
	// stamp_invocation has removed any earlier "be:value", so the copy holds just the current one.
	copy.AddInt32("be:value", fValue);
	return BInvoker::Invoke(&copy);
}
