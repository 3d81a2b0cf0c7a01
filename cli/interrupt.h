// Ctrl-C and termination: long work stops at the next safe point and
// cleans up (partial files are removed) instead of dying mid-write.
// A second signal ends the program at once.
#ifndef CLI_INTERRUPT_H
#define CLI_INTERRUPT_H

void install_interrupt_handlers();
bool interrupted();

#endif
