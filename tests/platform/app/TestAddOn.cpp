/*
 * Archives a text object into a BMessage and rebuilds it, with each Instantiate checking the class
 * name before constructing.
 */
#include "TestAddOn.h"

TestArchivable::TestArchivable(const char* text) :
	fText(text)
{
}


TestArchivable::TestArchivable(BMessage* archive) :
	BArchivable(archive)
{
	// The result is ignored: without "text" the object still exists, its text empty.
	archive->FindString("text", &fText);
}


BArchivable*
TestArchivable::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "TestArchivable"))
		return NULL;
	return new TestArchivable(archive);
}


status_t
TestArchivable::Archive(BMessage* into, bool deep) const
{
	status_t status = BArchivable::Archive(into, deep);
	if (status == B_OK)
		status = into->AddString("text", fText);
	return status;
}


BArchivable*
ArchiveTest::Inner::Instantiate(BMessage* archive)
{
	// The archive must name the class with its namespace.
	if (!validate_instantiation(archive, "ArchiveTest::Inner"))
		return NULL;
	return new Inner(archive);
}
