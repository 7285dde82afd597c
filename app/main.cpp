/*
 * Runs the application until it quits.
 */
#include "App.h"

int
main()
{
	{
		// The inner block destroys app before main returns.
		App app;
		app.Run();
	}
	return 0;
}
