/* A library for the loader test: answers a fixed number. */
int probe_answer(void) { return PROBE_ANSWER; }
