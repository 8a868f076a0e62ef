// The recovery point of termination: an error reported while the units
// are closed at the end of the run abandons the remaining closes.
#ifndef UNITIO_TERMINATION_H
#define UNITIO_TERMINATION_H

namespace unitio::detail {

// Unwinds to rt_terminate, which then returns.  Only called while
// termination is in progress.
[[noreturn]] void abandon_closes();

// Command-line words, taken in order as names for blank file names.
// Returns null when no word is left; otherwise advances the cursor.
const char *next_command_line_word();

}  // namespace unitio::detail

#endif
