// The recovery point of termination: an error reported while the units
// are closed at the end of the run abandons the remaining closes.
#ifndef UNITIO_TERMINATION_H
#define UNITIO_TERMINATION_H

// After a report while termination is in progress: unwinds to
// rt_terminate while it closes the units, which then returns; once it
// has finished, unwinds to the entry point of the failing statement,
// which returns the error number (run_statement).
[[noreturn]] void abandon_closes(int number);

struct StatementAbandoned {
    int number;  // the error reported
};

// Runs the body of a statement entry point.  Nothing thrown inside the
// library passes its C interface: a statement given up after
// termination returns its error number, and the program or exit routine
// goes on with the exit code the process already had.
template <typename Body> int run_statement(Body body) {
    try {
        body();
        return 0;
    } catch (const StatementAbandoned &abandoned) {
        return abandoned.number;
    }
}

// Command-line words, taken in order as names for blank file names.
// Returns null when no word is left; otherwise advances the cursor.
const char *next_command_line_word();

#endif
