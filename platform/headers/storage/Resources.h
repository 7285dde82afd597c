#ifndef _RESOURCES_H
#define _RESOURCES_H

#include <SupportDefs.h>

#include <memory>

// The resources of an executable: typed, numbered and optionally named
// blocks of bytes that the build attached to it (platform_add_resources).
// Pointers handed out stay valid until the object is set to another file,
// unset or deleted.
class BResources {
public:
	BResources();
	BResources(const char* path);
	~BResources();

	// Reads the resources of the executable at path. A file without
	// resources gives B_OK and none; a file that is no ELF file, or whose
	// structure is damaged, gives an error.
	status_t SetTo(const char* path);
	status_t InitCheck() const;
	void Unset();

	int32 CountResources() const;

	// The bytes of a resource, NULL when there is none; outSize may be NULL.
	const void* LoadResource(type_code type, int32 id, size_t* outSize);
	const void* LoadResource(type_code type, const char* name, size_t* outSize);
	// Copies up to length bytes from offset; the count copied, or an error.
	ssize_t ReadResource(type_code type, int32 id, void* data, off_t offset,
		size_t length);

	bool HasResource(type_code type, int32 id);
	bool HasResource(type_code type, const char* name);

	// By index over all resources; a resource without a name gives "".
	bool GetResourceInfo(int32 byIndex, type_code* typeFound, int32* idFound,
		const char** nameFound, size_t* lengthFound);
	// By index over the resources of one type.
	bool GetResourceInfo(type_code byType, int32 andIndex, int32* idFound,
		const char** nameFound, size_t* lengthFound);
	bool GetResourceInfo(type_code byType, int32 andId, const char** nameFound,
		size_t* lengthFound);
	bool GetResourceInfo(type_code byType, const char* andName, int32* idFound,
		size_t* lengthFound);

private:
	BResources(const BResources&) = delete;
	BResources& operator=(const BResources&) = delete;

	struct Data;
	std::unique_ptr<Data> fData;
	status_t fInitStatus;
};

#endif
