/* The floor for the start-to-exit time of velmora: a program that only
   starts and exits. */
int main(void) { return 0; }
