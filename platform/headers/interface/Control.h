#ifndef _CONTROL_H
#define _CONTROL_H

#include <Invoker.h>
#include <View.h>

#include <string>

enum {
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1
};

// A view that the user works to invoke its message: a label, a value and
// whether it is enabled. Invoking adds "when", "source" (this control, as a
// pointer) and "be:value" to the message it sends.
class BControl : public BView, public BInvoker {
public:
	BControl(BRect frame, const char* name, const char* label,
		BMessage* message, uint32 resizingMode, uint32 flags);
	virtual ~BControl();

	virtual void AttachedToWindow();
	virtual void SetLabel(const char* label);
	const char* Label() const;
	virtual void SetValue(int32 value);
	int32 Value() const;
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	virtual status_t Invoke(BMessage* message = NULL);

private:
	std::string fLabel;
	bool fHasLabel;
	int32 fValue;
	bool fEnabled;
};

#endif
