// The floating-point environment of the programs: invalid operation,
// division by zero and overflow trap; underflow, inexact and denormal
// pass silently.  A trap taken in the programs' own arithmetic (or in a
// conversion) is reported as an M61xx error and ends the process, with
// the units closed by the normal exit path.
#include <string.h>

#include "unitio/fp/fp.h"
#include "unitio/frame/frame.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"

namespace unitio::detail {

volatile int intrinsic_marker;

namespace {

struct TrapEntry {
    int code;          // exception code delivered by the platform
    int number;        // M number of the report
    const char *word;  // what the report calls the exception
};

// Every code the handler knows.  Only invalid, divide by zero and
// overflow are enabled; the rest appear only if some code unmasks them
// or the register stack faults.
const TrapEntry trap_table[] = {
    {0x81, 6101, "invalid"},
    {0x82, 6102, "denormal"},
    {0x83, 6103, "divide by zero"},
    {0x84, 6104, "overflow"},
    {0x85, 6105, "underflow"},
    {0x86, 6106, "inexact"},
    {0x88, 6108, "square root"},
    {0x8A, 6110, "stack overflow"},
    {0x8B, 6111, "stack underflow"},
};

// A code outside the table is an exception the platform could not name
// more precisely; it is reported as an invalid operation, the first
// entry.
const TrapEntry &trap_entry_of(int code) {
    for (const TrapEntry &e : trap_table)
        if (e.code == code)
            return e;
    return trap_table[0];
}

void report_trap(int code) {
    static const char prefix[] = "floating-point error: ";
    const TrapEntry &e = trap_entry_of(code);
    char text[64];
    size_t n = sizeof prefix - 1;
    memcpy(text, prefix, n);
    size_t word_length = strlen(e.word);
    memcpy(text + n, e.word, word_length);
    n += word_length;
    rt_report_error(e.number, text, n, stmt_math);
}

}  // namespace

void fp_setup() {
    plat_fp_enable_traps();
    plat_fp_install_handler(fp_trap_handler);
}

bool fp_trap_handler(int fp_trap_code) {
    if (intrinsic_marker != 0) {
        // The intrinsic computes masked and reports its own errors: this
        // exception is none of the program's.  Start clean and stay
        // installed for the next one.
        plat_fp_clear_flags();
        plat_fp_install_handler(fp_trap_handler);
        return true;
    }
    // The report ends the process through exit, so the exit routine
    // closes every unit.  It returns only during termination, where a
    // report neither ends the process nor changes its exit code: the
    // instruction then completes masked with its default result.
    report_trap(fp_trap_code);
    plat_fp_install_handler(fp_trap_handler);
    return true;
}

}  // namespace unitio::detail
