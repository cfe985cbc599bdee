// A window module built for another version of the game: it has the entry
// point, and answers no version it is asked for.
extern "C" __attribute__((visibility("default"))) const void* crustWindowBackend(int, const char*)
{
    return nullptr;
}
