// What the sanitizer runtimes read at start, linked into every program of a
// sanitizer build (tests, the programs they start, the application): the
// suppression files beside this one, for the system libraries' own
// reports, and stopping at the first undefined behaviour. Options set in
// the environment (ASAN_OPTIONS, LSAN_OPTIONS, ...) still come after these.

#ifndef TUCKBOX_SUPPRESSIONS
#error "TUCKBOX_SUPPRESSIONS names the folder of the suppression files"
#endif

#define TUCKBOX_VISIBLE extern "C" __attribute__((used, visibility("default")))

TUCKBOX_VISIBLE const char*
__lsan_default_options()
{
	return "suppressions=" TUCKBOX_SUPPRESSIONS
		   "/lsan.supp:print_suppressions=0";
}

TUCKBOX_VISIBLE const char*
__ubsan_default_options()
{
	return "halt_on_error=1:print_stacktrace=1";
}

TUCKBOX_VISIBLE const char*
__tsan_default_options()
{
	return "suppressions=" TUCKBOX_SUPPRESSIONS
		   "/tsan.supp:print_suppressions=0";
}
