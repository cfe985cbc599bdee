// The baselines of the headless start-up benchmark: a C++ program that
// starts and ends at once. Built twice, once plain and once linked with the
// window's libraries (SDL2 and libepoxy), which every start of a program
// linked with them loads before main.
int main()
{
    return 0;
}
