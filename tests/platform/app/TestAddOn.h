#ifndef _TEST_ADD_ON_H
#define _TEST_ADD_ON_H

#include <Archivable.h>
#include <Message.h>
#include <String.h>

// An archivable class that lives only in the tests' add-on image.
class TestArchivable : public BArchivable {
public:
	TestArchivable(const char* text);
	TestArchivable(BMessage* archive);

	static BArchivable* Instantiate(BMessage* archive);
	status_t Archive(BMessage* into, bool deep = true) const override;

private:
	BString fText;
};

namespace ArchiveTest {

// The same in a namespace, for qualified class names.
class Inner : public BArchivable {
public:
	Inner() {}
	Inner(BMessage*) {}
	static BArchivable* Instantiate(BMessage* archive);
};

} // namespace ArchiveTest

#endif
