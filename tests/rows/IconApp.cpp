// Runs as an application with the signature given as the first argument
// until it is asked to quit.

#include <Application.h>

int
main(int argc, char** argv)
{
	if (argc < 2)
		return 2;
	BApplication app(argv[1]);
	app.Run();
	return 0;
}
