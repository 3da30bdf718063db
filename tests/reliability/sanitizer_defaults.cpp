// Linked into every program of the sanitizer build (-DSANITIZE=ON): the
// options the sanitizers' runtimes take when the environment gives none, so
// that ctest in that build needs no environment of its own.

extern "C" {

// libfaketime, preloaded by the tests that set the wall clock, comes before
// the runtime in the list of libraries; that is harmless.
const char* __asan_default_options()
{
    return "verify_asan_link_order=0";
}

// The system libraries' one-off allocations, explained in the file.
const char* __lsan_default_options()
{
    return "suppressions=" LSAN_SUPPRESSIONS_FILE;
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}

}  // extern "C"
