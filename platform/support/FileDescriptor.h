#ifndef _FILE_DESCRIPTOR_H
#define _FILE_DESCRIPTOR_H

namespace BPrivate {

// A descriptor owned by one object; closed on destruction.
class FileDescriptor {
public:
	FileDescriptor() :
		fFd(-1)
	{
	}
	explicit FileDescriptor(int fd) :
		fFd(fd)
	{
	}
	FileDescriptor(FileDescriptor&& other) noexcept :
		fFd(other.Release())
	{
	}
	FileDescriptor& operator=(FileDescriptor&& other) noexcept;
	FileDescriptor(const FileDescriptor&) = delete;
	FileDescriptor& operator=(const FileDescriptor&) = delete;
	~FileDescriptor() { Reset(); }

	int Get() const { return fFd; }
	bool IsValid() const { return fFd >= 0; }
	int Release()
	{
		int fd = fFd;
		fFd = -1;
		return fd;
	}
	void Reset(int fd = -1);

	// A second descriptor on the same open file (close-on-exec).
	FileDescriptor Duplicate() const;

private:
	int fFd;
};

} // namespace BPrivate

#endif
