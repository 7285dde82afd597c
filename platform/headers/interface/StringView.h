#ifndef _STRING_VIEW_H
#define _STRING_VIEW_H

#include <InterfaceDefs.h>
#include <View.h>

#include <string>

// One line of text, in the view's font and high colour over its view
// colour, aligned left, centred or right in the bounds and centred
// vertically. Messages it does not handle (drops among them) go on to its
// window as any view's do.
class BStringView : public BView {
public:
	BStringView(BRect frame, const char* name, const char* text,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW);
	BStringView(BMessage* archive);
	virtual ~BStringView();

	static BArchivable* Instantiate(BMessage* archive);
	// Adds "_text" (when there is one) and "_align" to the view's fields.
	virtual status_t Archive(BMessage* data, bool deep = true) const;

	void SetText(const char* text);
	const char* Text() const;
	void SetAlignment(alignment flag);
	alignment Alignment() const;

	virtual void Draw(BRect updateRect);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

private:
	std::string fText;
	bool fHasText;
	alignment fAlign;
};

#endif
