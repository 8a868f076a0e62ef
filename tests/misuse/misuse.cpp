// Misuses of unitio.hpp that must not compile.  The tests compile this
// file once per case: with MISUSE defined the case must fail, and without
// it, where the same program is written correctly, it must succeed, so
// that the failure is the misuse's own and not a fault of the file.
#include <string>

#include "unitio/unitio.hpp"

real4 x;

// Adds one item to a statement handed over by the caller.
#if defined(MISUSE) && defined(CASE_copied_statement)
void add_item(auto statement) { static_cast<decltype(statement) &&>(statement) << 1; }
#else
void add_item(auto &&statement) { static_cast<decltype(statement) &&>(statement) << 1; }
#endif

void program() {
#if defined(CASE_double_item)
    // The interface has no binary64 item; a silent conversion to real4
    // would change the printed digits.
    double e = 2.5;
#ifdef MISUSE
    unitio::write(10) << "e=" << e;
#else
    unitio::write(10) << "e=" << static_cast<real4>(e);
#endif

#elif defined(CASE_char_item)
    // A char would be printed as its code.
#ifdef MISUSE
    unitio::write(10) << 'c';
#else
    unitio::write(10) << "c";
#endif

#elif defined(CASE_real_unit)
    // The unit left out, a value in its place.
#ifdef MISUSE
    unitio::write(x) << 1;
#else
    unitio::write(10) << x;
#endif

#elif defined(CASE_complex_double_item)
    // A std::complex<double> expression is not a complex16 item, as a
    // double is not a real8 one.
    std::complex<double> z(1.0, 2.0);
#ifdef MISUSE
    unitio::write(10) << z;
#else
    unitio::write(10) << unitio::complex16(z);
#endif

#elif defined(CASE_complex_double_variable)
#ifdef MISUSE
    std::complex<double> z;
#else
    unitio::complex16 z;
#endif
    unitio::read(10) >> z;

#elif defined(CASE_double_variable)
#ifdef MISUSE
    double v;
#else
    real4 v;
#endif
    unitio::read(10) >> v;

#elif defined(CASE_stored_statement)
    // A statement that outlived its expression would stay open.
#ifdef MISUSE
    auto statement = unitio::write(10);
#else
    unitio::write(10);
#endif

#elif defined(CASE_item_after_the_expression)
    auto &&statement = unitio::write(10);
#ifdef MISUSE
    statement << 1;
#else
    (void)statement;
    unitio::write(10) << 1;
#endif

#elif defined(CASE_copied_statement)
    add_item(unitio::write(10));

#elif defined(CASE_dropped_status)
    // A trapped statement whose status is dropped loses its condition.
#ifdef MISUSE
    unitio::read(10, unitio::on_end) >> x;
#else
    if (unitio::read(10, unitio::on_end) >> x) {
    }
#endif

#else
#error "no case selected"
#endif
}
