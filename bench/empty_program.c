/*
 * A program that does nothing: linked statically, its whole run is the
 * floor under every start that bench_startup times (the process made,
 * the program mapped, the exit waited for).
 */
int main(void) { return 0; }
