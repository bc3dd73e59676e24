/* The smallest program a process start can run: the baseline for the
 * launcher benchmark. */
int main(void) { return 0; }
