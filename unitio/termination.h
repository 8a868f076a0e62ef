// The recovery point of termination: an error reported while the units
// are closed at the end of the run abandons the remaining closes.
#ifndef UNITIO_TERMINATION_H
#define UNITIO_TERMINATION_H

// After a report while termination is in progress: unwinds to
// rt_terminate while it closes the units, which then returns; once it
// has finished, abandons the failing statement, whose entry point then
// returns the error number (statement_call).
[[noreturn]] void abandon_closes(int number);

// Command-line words, taken in order as names for blank file names.
// Returns null when no word is left; otherwise advances the cursor.
const char *next_command_line_word();

#endif
