// The floating-point environment.
//
// This folder owns the trapping environment the programs' arithmetic runs
// in (fp.cpp: invalid operation, division by zero and overflow trap, and
// the M reports of a trap taken) and the intrinsic functions, which handle
// their own errors (intrinsics.cpp).  These are the records and entry
// points the two share, and that the tests call directly.  It calls the
// frame's reports and the platform seam.
#ifndef UNITIO_FP_FP_H
#define UNITIO_FP_FP_H

namespace unitio::detail {

// Sets up the floating-point environment (traps, handler).
void fp_setup();

/* Trapped exceptions (fp.cpp) -------------------------------------------- */

// Non-zero exactly while an intrinsic computes: the code of the running
// intrinsic.  A trap taken while it is set belongs to the intrinsic,
// which handles its own errors, and is ignored.  Read by the trap
// handler, hence volatile.
extern volatile int intrinsic_marker;

enum IntrinsicCode {
    intrinsic_cos = 21,
    intrinsic_sin = 22,
    intrinsic_sqrt = 24,
    intrinsic_pow = 36
};

// Called with the code of a trapped exception (0x81 invalid, 0x83 divide
// by zero, 0x84 overflow, ...).  Outside an intrinsic it reports the
// exception (M6101 to M6111) and the process ends; it returns only while
// an intrinsic runs, or when the report comes during termination, and
// then returns true: the faulting instruction is resumed masked.
bool fp_trap_handler(int fp_trap_code);

/* Math errors (intrinsics.cpp) ------------------------------------------- */

enum MathErrorKind {
    math_no_error = 0,
    math_domain = 1,     // argument outside the function's domain
    math_sing = 2,       // singularity: zero to a negative power
    math_overflow = 3,   // result beyond the binary64 range
    math_underflow = 4,  // result subnormal or zero: accepted
    math_tloss = 5,      // total loss of significance: trigonometric argument too large
    math_ploss = 6       // partial loss of significance: accepted
};

// What an intrinsic passes to math_error_hook when it detects an error.
struct math_error_record {
    int kind;          // a MathErrorKind
    const char *name;  // the computation: "sqrt", "sin", "cos", "pow"
    double arg1;       // the argument, or the base of the power
    double arg2;       // the exponent of the power; unused by the others
    double result;     // default result, returned when the error is accepted
};

// Accepts UNDERFLOW and PLOSS (returns 1: the record's result stands).
// Any other kind is reported as M(6200 + kind) with the text
// "<shown name>: <KIND> error" and the process ends; only during
// termination does the report return, and then the hook returns 0.
int math_error_hook(math_error_record *record);

// The classification and computation of each intrinsic, without the
// frame (marker, masking, hook): the value and the math error found, if
// any.  They run with every exception masked.
struct MathOutcome {
    double result;  // the value, or the default result of the error
    int kind;       // math_no_error or a MathErrorKind
};
MathOutcome sqrt_outcome(double x);
MathOutcome sin_outcome(double x);
MathOutcome cos_outcome(double x);
MathOutcome pow_outcome(double x, double y);

}  // namespace unitio::detail

#endif
