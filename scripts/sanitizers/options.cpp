// Run-time options of the sanitizer build (CRUST_SANITIZE), linked into every
// program it makes. The sanitizers ask for these at start-up; an ASAN_OPTIONS,
// LSAN_OPTIONS or UBSAN_OPTIONS in the environment still overrides them.

extern "C" {

// detect_stack_use_after_return: catches a reference or a coroutine frame
//   pointer kept into a stack frame that has returned; off by default.
// check_initialization_order, strict_init_order: catch a global whose
//   initialiser reads another file's global before that one is made.
// detect_leaks: on by default on Linux; stated because a leak fails the run.
const char* __asan_default_options()
{
    return "detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:detect_leaks=1";
}

// suppressions: the leaks we do not own (leaks.supp says which and why).
// print_suppressions=0: a clean run would otherwise print the table of
//   suppressed leaks at the exit of every test process.
const char* __lsan_default_options()
{
    return "suppressions='" CRUST_LEAK_SUPPRESSIONS "':print_suppressions=0";
}

// print_stacktrace: a finding names the calls that led to it, not just the line.
const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}

// Keeps every library loaded until the process ends. The leak check runs at
// exit, and the frames of a library unloaded before then (the graphics
// driver, which goes with its display) show as "<unknown module>", which no
// suppression can name. Taking this over from the C library is the only
// change to how the sanitizer build runs.
int dlclose(void*) noexcept
{
    return 0;
}

} // extern "C"
