// Run-time options of the ThreadSanitizer build (CRUST_TSAN), linked into
// every program it makes. TSAN_OPTIONS in the environment still overrides
// them.

extern "C" {

// halt_on_error: the first race ends the process with its two stacks, so a
//   test fails at the race and not at exit among later reports.
// second_deadlock_stack: a lock-order report names where both locks were
//   taken.
const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1";
}

} // extern "C"
