// unitio for C++: every statement is one expression.
//
//     unitio::write(11) << "e=" << e << " n=" << n;        // WRITE(11,*) 'e=', e, ' n=', n
//     unitio::read(10) >> x >> n >> title;                 // READ(10,*) x, n, title
//     unitio::write(unitio::console) << "done";            // WRITE(*,*) 'done'
//
//     unitio::status s;                                    // READ(10,*,IOSTAT=s) a, b
//     while (!(s = unitio::read(10, unitio::on_end | unitio::on_error) >> a >> b).end())
//         ...
//
// The header is a thin layer over the C entry points of unitio.h and
// nothing else: a statement expression makes exactly the calls that a C
// program makes for the same statement, in the same order.  The begin
// call is made by `write` or `read`, one item call by each `<<` or `>>`,
// and the end call when the full expression ends, so that no statement
// can be left open and no item can land outside its statement.
//
// A statement object lives only inside its expression.  It is a
// temporary that the `write` or `read` call makes in the caller's
// expression (a default argument), and it is destroyed, making the end
// call, when that expression ends; it can be neither copied nor moved,
// so `auto s = unitio::write(10);` does not compile, and its items can
// be added only to the expression itself (the operators take rvalues).
// A reference kept to the statement outlives it: after
// `auto &&s = unitio::write(10);`, or from a helper that returns
// `unitio::write(u) << "x"` as decltype(auto), the statement has ended
// with its expression, and an item given through the reference later
// (std::move(s) << 1) is reported as error 6931, no statement in progress;
// the language offers no way to refuse these forms when they are written.
// The same holds for what the items of a statement with a _fmt format
// return (it carries the count of items given so far in its type): kept
// with `auto c = unitio::write(10, "(I5)"_fmt) << 1;`, it outlives the
// statement.
// The items' own expressions are evaluated in list order, inside the
// statement: they must not make statements of their own, as in C (one
// that does is reported as error 6930).  An item expression that throws
// ends the statement with the items it has.
//
// Items pick their call by type: texts (string literals, std::string,
// std::string_view, unitio::text<N>) go to io_put_text with their exact
// length; int4 to io_put_int4; real4 to io_put_real4; unitio::real8 to
// io_put_real8; bool to io_put_logical; unitio::int2 and unitio::int8
// (std::int16_t and std::int64_t, a short and a long as they are) to
// io_put_int2 and io_put_int8; unitio::complex8 (std::complex<float>) to
// io_put_complex8, unitio::complex16 to io_put_complex16 (a
// std::complex<double> does not compile, as a double does not).  A double item does not compile:
// C++ makes `2.0 * a` a double where the program meant a real4, and
// taking it as a real8 silently would change the printed field; declare
// the variable unitio::real8, or write static_cast<real4>(v) (see
// unitio::real8 below).  A char item does not compile either (it would
// print as an integer).  Other integer types than int2, int4 and int8
// are ambiguous and need a cast.  An input item is a real4, int2, int4,
// int8, unitio::real8, unitio::complex8, unitio::complex16, bool or
// unitio::text<N> variable.  In a _fmt format an int2 or int8 is checked
// as an int4 is, and a complex item as two real items (its parts), so
// that a complex item whose second part meets I is refused; A of a
// numeric item, which the library takes as the item's bytes, is still
// refused at compile time (a std::string_view format takes it).  A C array, std::array, std::span or any
// contiguous range of items is one item per element, in order, for output
// and input: the implied loop of an item list.
//
// Formatted statements take a format after the unit:
//
//     unitio::write(11, "(A12,I9,F11.3,1PE14.4)"_fmt) << name << count << mean << variance;
//     unitio::read(10, "(I5,F8.2)"_fmt) >> n >> x;
//     unitio::write(11, format) << x;     // a std::string_view: checked when it runs
//
// A literal format with the suffix _fmt (using namespace unitio::literals)
// is parsed by the compiler, and every item is checked against the data
// edit descriptor that will take it, so that a format that does not parse
// and an item that does not fit are compile errors that name the column,
// or the item's position and the descriptor (unitio_format.hpp).  A bare
// literal in the place of a format does not compile (it would be checked
// only when the statement runs); a std::string_view is handed to the
// library, which checks it as in C.  Either way the statement makes the
// same calls as C: the begin call with the format's characters, one item
// call per item, the end call; nothing is checked at run time twice.
//
// An internal file takes the place of the unit: unitio::write(line, fmt)
// with a unitio::text<N> (one record), an array of them (one record
// each), or unitio::records(span, record_length); unitio::read(text, fmt)
// with any text, such arrays or unitio::records_view.  Without a format
// the statement is list-directed.
//
// Without a trap every condition is reported and ends the run, as in C.
// A statement given `unitio::on_error`, `unitio::on_end` or both turns
// into a unitio::status when its expression is used as a value: that
// conversion makes the end call and returns its status, 0 while nothing
// failed, io_status_end at the end of the data, or the F number of the
// error.  A trapped statement whose status is dropped does not compile
// under -Werror (its operators are [[nodiscard]]).
#ifndef UNITIO_UNITIO_HPP
#define UNITIO_UNITIO_HPP

// The header is C++20 (concepts, constraints on member functions).  A
// project built with CMake gets it from the target unitio::unitio; an
// older standard stops here, at the error that says so (the include of a
// file that does not exist ends the compilation before the program's own
// uses of the header add errors of their own).
#if __cplusplus < 202002L
#error "unitio.hpp needs C++20: compile with -std=c++20 (CMake: link unitio::unitio, which asks for it)"
#include <unitio.hpp-needs-c++20>
#else

#include <array>
#include <complex>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "unitio/unitio.h"
#include "unitio/unitio_format.hpp"

namespace unitio {

using ::int2;
using ::int4;
using ::int8;
using ::real4;

// A double-precision variable (DOUBLE PRECISION), the real8 item of
// io_put_real8 and io_get_real8.
//
// A distinct type and not `double`: C++ makes `2.0 * a` a double where
// the program being ported meant a real4, and a double item taken as a
// real8 would then print as a 25-column field with 17 digits instead of
// the real4's text.  So a double item still does not compile; a variable
// declared unitio::real8 is one (`unitio::real8 v = 2.0 * a;` says so
// once, where it is declared), and so is unitio::real8(expression).  It
// holds a double, converts to one for arithmetic, and is assigned from
// one.  Telling a double variable from a double expression (an lvalue
// from a prvalue) would not do: ported code keeps real4 intermediate
// results in double variables too.
struct real8 {
    double value = 0.0;
    constexpr real8() = default;
    constexpr real8(double v) : value(v) {}
    constexpr operator double() const { return value; }
};
static_assert(sizeof(real8) == sizeof(double));

// A complex item (COMPLEX): std::complex<float>, a real4 pair.
using complex8 = std::complex<float>;

// A double-precision complex variable (COMPLEX*16), the item of
// io_put_complex16 and io_get_complex16.  A holder of a
// std::complex<double>, as unitio::real8 is of a double, and for the same
// reason: a std::complex<double> expression is not an item, so that a
// double-precision result is never written by accident.
struct complex16 {
    std::complex<double> value;
    constexpr complex16() = default;
    constexpr complex16(std::complex<double> v) : value(v) {}
    constexpr complex16(double re, double im) : value(re, im) {}
    constexpr operator std::complex<double>() const { return value; }
    constexpr double real() const { return value.real(); }
    constexpr double imag() const { return value.imag(); }
};
static_assert(sizeof(complex16) == 2 * sizeof(double));

// The result of a statement: 0 when nothing failed, io_status_end for
// the end of the data in a READ, or the F number of an error (6103 ...).
// Tested as a condition it is true when nothing failed, like a stream.
class status {
  public:
    constexpr status() = default;
    constexpr explicit status(int4 code) : code_(code) {}
    constexpr int4 code() const { return code_; }
    constexpr explicit operator bool() const { return code_ == 0; }
    constexpr bool end() const { return code_ == io_status_end; }
    constexpr bool error() const { return code_ > 0; }
    // What the report of the status would have said (io_status_text);
    // empty for 0.
    std::string text() const {
        char buffer[200];
        int4 n = io_status_text(code_, buffer, static_cast<int4>(sizeof buffer));
        return std::string(buffer, static_cast<std::size_t>(n));
    }
    friend constexpr bool operator==(status, status) = default;

  private:
    int4 code_ = 0;
};

// The conditions that a statement takes over from the run-time error
// report: `unitio::on_error`, `unitio::on_end`, or both joined with `|`.
enum class trap : int4 { on_error = io_trap_error, on_end = io_trap_end };
inline constexpr trap on_error = trap::on_error;
inline constexpr trap on_end = trap::on_end;
constexpr trap operator|(trap a, trap b) { return trap(int4(a) | int4(b)); }

// The asterisk unit, the console, for both kinds of statement.
struct console_unit {
    explicit constexpr console_unit() = default;
};
inline constexpr console_unit console{};

// What io_close does with the file (`delete` being a keyword).
enum class disposition : int4 { keep = io_keep, delete_file = io_delete };
inline constexpr disposition keep = disposition::keep;
inline constexpr disposition delete_file = disposition::delete_file;

// A character variable of N characters, as a READ stores it: a value
// shorter than N is padded with blanks, a longer one cut.  It starts as
// N blanks.  As an output item it is all N characters, trailing blanks
// included; trimmed() leaves them out.
template <std::size_t N> class text {
    static_assert(N >= 1 && N <= INT32_MAX, "a character variable has 1 to 2^31-1 characters");

  public:
    constexpr text() { assign({}); }
    // From any text: a string literal, std::string, std::string_view,
    // another text<M>.
    template <class Value>
        requires std::convertible_to<const Value &, std::string_view>
    constexpr text(const Value &value) {
        assign(value);
    }
    template <class Value>
        requires std::convertible_to<const Value &, std::string_view>
    constexpr text &operator=(const Value &value) {
        assign(value);
        return *this;
    }
    static constexpr std::size_t size() { return N; }
    constexpr char *data() { return chars_; }
    constexpr const char *data() const { return chars_; }
    constexpr std::string_view view() const { return {chars_, N}; }
    constexpr operator std::string_view() const { return view(); }
    constexpr std::string_view trimmed() const {
        std::size_t n = N;
        while (n > 0 && chars_[n - 1] == ' ')
            --n;
        return {chars_, n};
    }
    friend constexpr bool operator==(const text &, const text &) = default;

  private:
    constexpr void assign(std::string_view value) {
        for (std::size_t i = 0; i < N; ++i)
            chars_[i] = i < value.size() ? value[i] : ' ';
    }
    char chars_[N];
};

namespace detail {

// The one place that makes statement objects: their constructors are
// private, so a program gets one only from `write` or `read`.
struct statement_maker {
    template <class Statement> static Statement make() { return Statement(); }
};

// Making the end call once: by the conversion that hands the status to
// the program, or else by the destructor when the expression ends.
template <int4 (*end_call)()> class statement_end {
  public:
    statement_end(const statement_end &) = delete;
    statement_end &operator=(const statement_end &) = delete;

  protected:
    statement_end() = default;
    // Not noexcept: a noexcept destructor would wrap the end call in a
    // handler that ends the program, which costs its tail call.  The C
    // calls throw nothing.
    ~statement_end() noexcept(false) {
        if (!ended_)
            end_call();
    }
    status end() {
        ended_ = true;
        return status(end_call());
    }

  private:
    bool ended_ = false;  // the end call has been made
};

inline int4 call_end_write() { return io_end_write(); }
inline int4 call_end_read() { return io_end_read(); }

inline int4 text_length(std::string_view t) { return static_cast<int4>(t.size()); }

// The items by type.  Output: texts (anything that converts to
// std::string_view, the null pointer and numbers excepted), int4, real4,
// real8 and bool, the logical item; input: variables of those types, a
// unitio::text<N> for a text.
template <class T> struct is_text_variable : std::false_type {};
template <std::size_t N> struct is_text_variable<text<N>> : std::true_type {};

template <class T>
concept text_item = std::convertible_to<const T &, std::string_view> && !std::same_as<T, std::nullptr_t> &&
                    !std::is_arithmetic_v<T>;
template <class T>
concept other_kind = std::same_as<T, int2> || std::same_as<T, int8> || std::same_as<T, complex8> ||
                     std::same_as<T, complex16>;
template <class T>
concept output_scalar = std::same_as<T, int4> || std::same_as<T, real4> || std::same_as<T, real8> ||
                        std::same_as<T, bool> || other_kind<T> || text_item<T>;
template <class T>
concept input_scalar = std::same_as<T, int4> || std::same_as<T, real4> || std::same_as<T, real8> ||
                       std::same_as<T, bool> || other_kind<T> || is_text_variable<T>::value;

// An array or range of items: one item per element, in order (the
// counterpart of an implied loop in an item list).  A text is one item,
// not a range of characters.
template <class R>
concept output_range = std::ranges::contiguous_range<const R> && std::ranges::sized_range<const R> &&
                       !std::convertible_to<const R &, std::string_view> &&
                       output_scalar<std::remove_cv_t<std::ranges::range_value_t<const R>>>;
template <class R>
concept input_range = std::ranges::contiguous_range<R> && std::ranges::sized_range<R> &&
                      std::is_lvalue_reference_v<std::ranges::range_reference_t<R>> &&
                      !std::is_const_v<std::remove_reference_t<std::ranges::range_reference_t<R>>> &&
                      input_scalar<std::ranges::range_value_t<R>>;

template <class T> void put_item(const T &v) {
    if constexpr (std::same_as<T, int4>)
        io_put_int4(v);
    else if constexpr (std::same_as<T, real4>)
        io_put_real4(v);
    else if constexpr (std::same_as<T, real8>)
        io_put_real8(v.value);
    else if constexpr (std::same_as<T, bool>)
        io_put_logical(v ? 1 : 0);
    else if constexpr (std::same_as<T, int2>)
        io_put_int2(v);
    else if constexpr (std::same_as<T, int8>)
        io_put_int8(v);
    else if constexpr (std::same_as<T, complex8>)
        io_put_complex8(v.real(), v.imag());
    else if constexpr (std::same_as<T, complex16>)
        io_put_complex16(v.real(), v.imag());
    else {
        std::string_view t = v;
        io_put_text(t.data(), text_length(t));
    }
}
template <class R> void put_items(const R &r) {
    for (const auto &v : r)
        put_item<std::remove_cv_t<std::ranges::range_value_t<const R>>>(v);
}

template <class T> void get_item(T &v) {
    if constexpr (std::same_as<T, int4>)
        io_get_int4(&v);
    else if constexpr (std::same_as<T, real4>)
        io_get_real4(&v);
    else if constexpr (std::same_as<T, real8>)
        io_get_real8(&v.value);
    else if constexpr (std::same_as<T, bool>) {
        int4 logical = v ? 1 : 0;  // a null value leaves the variable as it was
        io_get_logical(&logical);
        v = logical != 0;
    } else if constexpr (std::same_as<T, int2>)
        io_get_int2(&v);
    else if constexpr (std::same_as<T, int8>)
        io_get_int8(&v);
    else if constexpr (std::same_as<T, complex8> || std::same_as<T, complex16>) {
        // Both parts, the real one first; a null value leaves them.
        using part = std::conditional_t<std::same_as<T, complex8>, float, double>;
        part parts[2] = {part(v.real()), part(v.imag())};
        if constexpr (std::same_as<T, complex8>)
            io_get_complex8(parts);
        else
            io_get_complex16(parts);
        v = T(parts[0], parts[1]);
    } else
        io_get_text(v.data(), static_cast<int4>(T::size()));
}
template <class R> void get_items(R &r) {
    for (auto &v : r)
        get_item<std::ranges::range_value_t<R>>(v);
}

// The kind of an item type, for matching it with its descriptor, by the
// rules the library checks each item with: an int2 or int8 fits where an
// int4 does (I, B, O, Z, G, and A, which takes the bytes of every numeric
// item), and a complex item is two real items of its parts' kind
// (items_per), each taking its own descriptor: F, E, ES, EN, D, G, or A
// for the bytes of the part, with control descriptors between them as
// anywhere.
template <class T> constexpr item_kind kind_of() {
    if constexpr (std::same_as<T, int4> || std::same_as<T, int2> || std::same_as<T, int8>)
        return item_kind::int4;
    else if constexpr (std::same_as<T, real4> || std::same_as<T, complex8>)
        return item_kind::real4;
    else if constexpr (std::same_as<T, real8> || std::same_as<T, complex16>)
        return item_kind::real8;
    else if constexpr (std::same_as<T, bool>)
        return item_kind::logical;
    else
        return item_kind::text;
}

// How many data edit descriptors one item of type T takes.
template <class T> constexpr std::int64_t items_per() {
    return std::same_as<T, complex8> || std::same_as<T, complex16> ? 2 : 1;
}

// How many items a range makes, when its type says: a C array,
// std::array, a std::span of fixed extent; -1 otherwise.
template <class R> constexpr std::int64_t items_in_type() {
    using T = std::remove_cvref_t<R>;
    if constexpr (std::is_bounded_array_v<T>)
        return std::int64_t(std::extent_v<T>);
    else if constexpr (requires { T::extent; })
        return T::extent == std::dynamic_extent ? -1 : std::int64_t(T::extent);
    else if constexpr (requires { std::tuple_size<T>::value; })
        return std::int64_t(std::tuple_size<T>::value);
    else
        return -1;
}

// A format text as the library takes it: never a null pointer, which
// would make an internal-file statement list-directed (an empty format is
// reported, F6901 at column 1, as for a unit).
inline const char *format_data(std::string_view f) { return f.data() ? f.data() : ""; }

template <class T> inline constexpr bool always_false = false;

// The item types that do not compile, each with its reason.
template <class T> constexpr void refuse_output_item() {
    if constexpr (std::same_as<T, double>)
        static_assert(always_false<T>, "a double is not an item: declare the variable unitio::real8 for a "
                                       "double-precision item, or write static_cast<real4>(v)");
    else if constexpr (std::same_as<T, char>)
        static_assert(always_false<T>, "a char is not an item: a one-character text is \"c\", not 'c'");
    else if constexpr (std::same_as<T, std::complex<double>>)
        static_assert(always_false<T>, "a std::complex<double> is not an item: declare the variable "
                                       "unitio::complex16 for a double-precision complex item, or write "
                                       "unitio::complex8(v)");
    else
        static_assert(always_false<T>, "not an output item: a text, int2, int4, int8, real4, unitio::real8, "
                                       "unitio::complex8, unitio::complex16, bool, or a contiguous range of "
                                       "them (other integer types need a cast)");
}
// A comma after a statement, as in the old source's item lists
// (`write(6, f) << "N, X =", n, x`), would end the statement before the
// items after it and drop them without a word: the statement types
// refuse it.
template <class T> void refuse_comma() {
    static_assert(always_false<T>, "items of a statement follow << (output) or >> (input), "
                                   "not a comma: write `<< n << x`");
}
template <class T> constexpr void refuse_input_item() {
    if constexpr (std::same_as<T, double>)
        static_assert(always_false<T>, "a double is not an input variable: declare it unitio::real8");
    else if constexpr (std::same_as<T, std::complex<double>>)
        static_assert(always_false<T>, "a std::complex<double> is not an input variable: declare it "
                                       "unitio::complex16");
    else
        static_assert(always_false<T>, "not an input variable: int2, int4, int8, real4, unitio::real8, "
                                       "unitio::complex8, unitio::complex16, bool, unitio::text<N>, or a "
                                       "contiguous range of them");
}

}  // namespace detail

// An output statement, from `unitio::write`.  Trapped statements hand
// over their status; see the top of this file.
template <bool trapped> class output_statement : detail::statement_end<detail::call_end_write> {
  public:
    template <class T> void operator,(T &&) const { detail::refuse_comma<T>(); }
    output_statement &&operator<<(std::string_view t) && requires(!trapped) { return put(t); }
    output_statement &&operator<<(const char *t) && requires(!trapped) { return put(t); }
    output_statement &&operator<<(int4 v) && requires(!trapped) { return put(v); }
    output_statement &&operator<<(real4 v) && requires(!trapped) { return put(v); }
    [[nodiscard]] output_statement &&operator<<(std::string_view t) && requires(trapped) { return put(t); }
    [[nodiscard]] output_statement &&operator<<(const char *t) && requires(trapped) { return put(t); }
    [[nodiscard]] output_statement &&operator<<(int4 v) && requires(trapped) { return put(v); }
    [[nodiscard]] output_statement &&operator<<(real4 v) && requires(trapped) { return put(v); }
    output_statement &&operator<<(real8 v) && requires(!trapped) { return put(v); }
    [[nodiscard]] output_statement &&operator<<(real8 v) && requires(trapped) { return put(v); }
    // A logical item: exactly a bool, never a pointer or number turned into one.
    template <std::same_as<bool> B> output_statement &&operator<<(B v) && requires(!trapped) { return put(v); }
    template <std::same_as<bool> B>
    [[nodiscard]] output_statement &&operator<<(B v) && requires(trapped) {
        return put(v);
    }
    template <detail::output_range R> output_statement &&operator<<(const R &r) && requires(!trapped) {
        detail::put_items(r);
        return static_cast<output_statement &&>(*this);
    }
    template <detail::output_range R>
    [[nodiscard]] output_statement &&operator<<(const R &r) && requires(trapped) {
        detail::put_items(r);
        return static_cast<output_statement &&>(*this);
    }
    // The other kinds: int2, int8, complex8, complex16.
    template <detail::other_kind K> output_statement &&operator<<(K v) && requires(!trapped) {
        detail::put_item<K>(v);
        return static_cast<output_statement &&>(*this);
    }
    template <detail::other_kind K> [[nodiscard]] output_statement &&operator<<(K v) && requires(trapped) {
        detail::put_item<K>(v);
        return static_cast<output_statement &&>(*this);
    }
    void operator<<(double) && = delete;  // not a real8 item: see unitio::real8
    void operator<<(std::complex<double>) && = delete;  // not a complex16 item: see unitio::complex16
    void operator<<(char) && = delete;    // a one-character text is "c", not 'c'
    void operator<<(std::nullptr_t) && = delete;

    explicit operator bool() && requires(trapped) { return bool(this->end()); }
    operator status() && requires(trapped) { return this->end(); }

  private:
    friend detail::statement_maker;
    output_statement() = default;
    // A zero-terminated text, as a string literal is; without this
    // overload a literal would take the conversion to bool.
    output_statement &&put(const char *t) { return put(std::string_view(t)); }
    output_statement &&put(std::string_view t) {
        io_put_text(t.data(), detail::text_length(t));
        return static_cast<output_statement &&>(*this);
    }
    output_statement &&put(int4 v) {
        io_put_int4(v);
        return static_cast<output_statement &&>(*this);
    }
    output_statement &&put(real4 v) {
        io_put_real4(v);
        return static_cast<output_statement &&>(*this);
    }
    output_statement &&put(real8 v) {
        io_put_real8(v.value);
        return static_cast<output_statement &&>(*this);
    }
    output_statement &&put(bool v) {
        io_put_logical(v ? 1 : 0);
        return static_cast<output_statement &&>(*this);
    }
};

// An input statement, from `unitio::read`.
template <bool trapped> class input_statement : detail::statement_end<detail::call_end_read> {
  public:
    template <class T> void operator,(T &&) const { detail::refuse_comma<T>(); }
    input_statement &&operator>>(real4 &v) && requires(!trapped) { return get(v); }
    input_statement &&operator>>(int4 &v) && requires(!trapped) { return get(v); }
    template <std::size_t N> input_statement &&operator>>(text<N> &v) && requires(!trapped) { return get(v); }
    [[nodiscard]] input_statement &&operator>>(real4 &v) && requires(trapped) { return get(v); }
    [[nodiscard]] input_statement &&operator>>(int4 &v) && requires(trapped) { return get(v); }
    template <std::size_t N> [[nodiscard]] input_statement &&operator>>(text<N> &v) && requires(trapped) {
        return get(v);
    }
    input_statement &&operator>>(real8 &v) && requires(!trapped) { return get(v); }
    input_statement &&operator>>(bool &v) && requires(!trapped) { return get(v); }
    [[nodiscard]] input_statement &&operator>>(real8 &v) && requires(trapped) { return get(v); }
    [[nodiscard]] input_statement &&operator>>(bool &v) && requires(trapped) { return get(v); }
    template <detail::other_kind K> input_statement &&operator>>(K &v) && requires(!trapped) { return get(v); }
    template <detail::other_kind K> [[nodiscard]] input_statement &&operator>>(K &v) && requires(trapped) {
        return get(v);
    }
    template <detail::input_range R> input_statement &&operator>>(R &&r) && requires(!trapped) {
        detail::get_items(r);
        return static_cast<input_statement &&>(*this);
    }
    template <detail::input_range R>
    [[nodiscard]] input_statement &&operator>>(R &&r) && requires(trapped) {
        detail::get_items(r);
        return static_cast<input_statement &&>(*this);
    }

    explicit operator bool() && requires(trapped) { return bool(this->end()); }
    operator status() && requires(trapped) { return this->end(); }

  private:
    friend detail::statement_maker;
    input_statement() = default;
    input_statement &&get(real4 &v) {
        io_get_real4(&v);
        return static_cast<input_statement &&>(*this);
    }
    input_statement &&get(int4 &v) {
        io_get_int4(&v);
        return static_cast<input_statement &&>(*this);
    }
    template <std::size_t N> input_statement &&get(text<N> &v) {
        io_get_text(v.data(), static_cast<int4>(N));
        return static_cast<input_statement &&>(*this);
    }
    template <class T> input_statement &&get(T &v) {
        detail::get_item(v);
        return static_cast<input_statement &&>(*this);
    }
};

// The unit of a statement: a unit number, or unitio::console, which is
// a designator of its own for each kind of statement.
class statement_unit {
  public:
    constexpr statement_unit(int4 number) : number_(number) {}
    constexpr statement_unit(console_unit) : console_(true) {}
    statement_unit(std::floating_point auto) = delete;  // a real where the unit belongs
    constexpr int4 of_output() const { return console_ ? io_unit_star_out : number_; }
    constexpr int4 of_input() const { return console_ ? io_unit_star_in : number_; }

  private:
    int4 number_ = 0;
    bool console_ = false;
};

// WRITE(unit,*): the begin call now, the end call when the expression
// ends.  The statement argument is the library's: leave it out.
inline output_statement<false> &&write(
    statement_unit unit, output_statement<false> &&s = detail::statement_maker::make<output_statement<false>>()) {
    io_begin_write(unit.of_output());
    return static_cast<output_statement<false> &&>(s);
}
[[nodiscard]] inline output_statement<true> &&write(
    statement_unit unit, trap conditions,
    output_statement<true> &&s = detail::statement_maker::make<output_statement<true>>()) {
    io_trap(int4(conditions));
    io_begin_write(unit.of_output());
    return static_cast<output_statement<true> &&>(s);
}

// READ(unit,*), likewise.
inline input_statement<false> &&read(
    statement_unit unit, input_statement<false> &&s = detail::statement_maker::make<input_statement<false>>()) {
    io_begin_read(unit.of_input());
    return static_cast<input_statement<false> &&>(s);
}
[[nodiscard]] inline input_statement<true> &&read(
    statement_unit unit, trap conditions,
    input_statement<true> &&s = detail::statement_maker::make<input_statement<true>>()) {
    io_trap(int4(conditions));
    io_begin_read(unit.of_input());
    return static_cast<input_statement<true> &&>(s);
}

// An internal file: records of one length, one after another in the
// program's memory, that an output statement stores its records in
// (padded with blanks; a record too long or one too many is error 6909)
// and an input statement reads as a file's records.  A text<N> is one
// record of N characters; an array of M of them, M records; a std::span
// of characters with a record length, as many whole records as it holds.
class records {
  public:
    template <std::size_t N> constexpr records(text<N> &one) : chars_(one.data()), length_(int4(N)), count_(1) {}
    template <std::size_t N, std::size_t M>
    records(text<N> (&many)[M]) : records(reinterpret_cast<char *>(many), N, M) {}
    template <std::size_t N, std::size_t M>
    records(std::array<text<N>, M> &many) : records(reinterpret_cast<char *>(many.data()), N, M) {}
    records(std::span<char> chars, std::size_t record_length)
        : records(chars.data(), record_length, record_length ? chars.size() / record_length : 0) {}
    constexpr char *data() const { return chars_; }
    constexpr int4 record_length() const { return length_; }
    constexpr int4 record_count() const { return count_; }

  private:
    static_assert(sizeof(text<1>) == 1 && sizeof(text<7>[3]) == 21, "texts lie one after another");
    // A record length beyond int4 makes no records; a count beyond it is cut.
    records(char *chars, std::size_t length, std::size_t count)
        : chars_(chars), length_(length <= INT32_MAX ? int4(length) : 0),
          count_(count <= INT32_MAX ? int4(count) : INT32_MAX) {}
    char *chars_;
    int4 length_;
    int4 count_;
};

// The records of an internal file for input, which it does not change:
// as `records`, and any text (std::string_view, std::string, a literal,
// a text<N>) as one record of its length.
class records_view {
  public:
    template <class Text>
        requires detail::text_item<Text>
    records_view(const Text &one) {
        std::string_view t = one;
        *this = records_view(t.data(), t.size(), 1);
    }
    template <std::size_t N, std::size_t M>
    records_view(const text<N> (&many)[M]) : records_view(reinterpret_cast<const char *>(many), N, M) {}
    template <std::size_t N, std::size_t M>
    records_view(const std::array<text<N>, M> &many)
        : records_view(reinterpret_cast<const char *>(many.data()), N, M) {}
    records_view(std::span<const char> chars, std::size_t record_length)
        : records_view(chars.data(), record_length, record_length ? chars.size() / record_length : 0) {}
    records_view(records r) : chars_(r.data()), length_(r.record_length()), count_(r.record_count()) {}
    constexpr const char *data() const { return chars_; }
    constexpr int4 record_length() const { return length_; }
    constexpr int4 record_count() const { return count_; }

  private:
    records_view(const char *chars, std::size_t length, std::size_t count)
        : chars_(chars), length_(length <= INT32_MAX ? int4(length) : 0),
          count_(count <= INT32_MAX ? int4(count) : INT32_MAX) {}
    const char *chars_ = nullptr;
    int4 length_ = 0;
    int4 count_ = 0;
};

namespace detail {

// The begin calls: a unit or an internal file, list-directed or with a
// format; the C calls, nothing more.
inline void begin_write(statement_unit u) { io_begin_write(u.of_output()); }
inline void begin_write(statement_unit u, std::string_view f) {
    io_begin_write_formatted(u.of_output(), format_data(f), text_length(f));
}
inline void begin_write(const records &r) {
    io_begin_write_internal(r.data(), r.record_length(), r.record_count(), nullptr, 0);
}
inline void begin_write(const records &r, std::string_view f) {
    io_begin_write_internal(r.data(), r.record_length(), r.record_count(), format_data(f), text_length(f));
}
inline void begin_read(statement_unit u) { io_begin_read(u.of_input()); }
inline void begin_read(statement_unit u, std::string_view f) {
    io_begin_read_formatted(u.of_input(), format_data(f), text_length(f));
}
inline void begin_read(const records_view &r) {
    io_begin_read_internal(r.data(), r.record_length(), r.record_count(), nullptr, 0);
}
inline void begin_read(const records_view &r, std::string_view f) {
    io_begin_read_internal(r.data(), r.record_length(), r.record_count(), format_data(f), text_length(f));
}

// What one item of a statement is to its format: how many data edit
// descriptors it takes (-1: a range whose length only the run knows) and
// of what kind.  It depends on the item's type alone, as do the item's
// calls (put_checked, get_checked), so that both are made once for all
// the statements of a program; what each statement has of its own is the
// check, which the compiler alone runs, and one small operator per item.
struct item_form {
    std::int64_t count;
    item_kind kind;
};
template <bool input, class T> constexpr item_form output_form() {
    if constexpr (input) {
        static_assert(always_false<T>, "an output item in an input statement: use >>");
        return {-1, item_kind::text};
    } else if constexpr (output_scalar<T>) {
        return {items_per<T>(), kind_of<T>()};
    } else if constexpr (output_range<T>) {
        using E = std::remove_cv_t<std::ranges::range_value_t<const T>>;
        constexpr std::int64_t count = items_in_type<T>();
        return {count < 0 ? -1 : count * items_per<E>(), kind_of<E>()};
    } else {
        refuse_output_item<T>();
        return {-1, item_kind::text};
    }
}
template <class T> void put_checked(const T &item) {
    if constexpr (output_scalar<T>)
        put_item<T>(item);
    else if constexpr (output_range<T>)
        put_items(item);
}
// Item: as given to >>, a reference or not; a scalar must be a variable.
template <class Item>
concept input_variable = input_scalar<std::remove_cvref_t<Item>> && std::is_lvalue_reference_v<Item> &&
                         !std::is_const_v<std::remove_reference_t<Item>>;
template <bool input, class Item> constexpr item_form input_form() {
    using T = std::remove_cvref_t<Item>;
    if constexpr (!input) {
        static_assert(always_false<T>, "an input variable in an output statement: use <<");
        return {-1, item_kind::text};
    } else if constexpr (input_variable<Item>) {
        return {items_per<T>(), kind_of<T>()};
    } else if constexpr (input_range<Item>) {
        using E = std::ranges::range_value_t<Item>;
        constexpr std::int64_t count = items_in_type<T>();
        return {count < 0 ? -1 : count * items_per<E>(), kind_of<E>()};
    } else {
        refuse_input_item<T>();
        return {-1, item_kind::text};
    }
}
template <class Item> void get_checked(Item &&item) {
    if constexpr (input_variable<Item>)
        get_item<std::remove_cvref_t<Item>>(item);
    else if constexpr (input_range<Item>)
        get_items(item);
}

// Whether the items of `form` given after `position` others fit the
// descriptors of the format `f` that take them, and the position after
// them: -1 once a range of run-time length has made the number unknown,
// from where on the library checks the items as they come.  The message
// of a refusal is made only for an item that does not fit.
template <class Format> constexpr bool items_fit(const Format &f, std::int64_t position, item_form form) {
    return position < 0 || form.count < 0 || match_items(f, position, form.count, form.kind).position < 0;
}
constexpr std::int64_t position_after(std::int64_t position, item_form form) {
    return position < 0 || form.count < 0 ? -1 : position + form.count;
}

// A statement whose format is known when it is compiled, apart from its
// format: the end call once, when the expression ends or the status is
// taken.
template <bool is_trapped, bool is_input>
class checked_end : std::conditional_t<is_input, statement_end<call_end_read>, statement_end<call_end_write>> {
  public:
    static constexpr bool trapped = is_trapped;
    static constexpr bool input = is_input;

  private:
    friend statement_maker;
    template <bool, format_chars> friend class trapped_checked_statement;
    template <class, bool> friend class statement_link;
    checked_end() = default;
    status finish() { return this->end(); }
};

// What the items of a statement hold of it, which they cannot copy: a
// trapped statement's items its end, which their status ends; the others
// nothing, as their statement ends by itself when the expression does.
// The same for every format, and so are the members here.
template <class End, bool trapped = End::trapped> class statement_link {
  public:
    constexpr statement_link(End *end) : end_(end) {}
    statement_link(const statement_link &) = delete;
    statement_link &operator=(const statement_link &) = delete;
    template <class T> void operator,(T &&) const { refuse_comma<T>(); }
    explicit operator bool() && { return bool(end_->finish()); }
    operator status() && { return end_->finish(); }
    constexpr End *end() const { return end_; }

  private:
    End *end_;
};
template <class End> class statement_link<End, false> {
  public:
    constexpr statement_link() = default;
    constexpr statement_link(End *) {}
    statement_link(const statement_link &) = delete;
    statement_link &operator=(const statement_link &) = delete;
    template <class T> void operator,(T &&) const { refuse_comma<T>(); }
    constexpr End *end() const { return nullptr; }
};

// The items of a statement whose format is known when it is compiled:
// `position` items have been given (-1: a number known only to the run).
// An empty aggregate, so that the compiler makes little of the type each
// item of each statement has: the operators below, found by the type's
// namespace, check the items against the descriptors that will take
// them, make their calls and hand on the next position; the statement
// object itself ends the statement.
template <class End, format_chars chars, std::int64_t position> struct checked_items : statement_link<End> {};

template <class End, format_chars chars, std::int64_t position, class Item>
    requires(!End::trapped)
auto operator<<(checked_items<End, chars, position> &&, const Item &item) {
    constexpr item_form form = output_form<End::input, std::remove_cv_t<Item>>();
    if constexpr (!items_fit(parsed_literal<chars>, position, form))
        static_assert(format_check<item_error_message<chars>(position, form.count, form.kind)>::passed);
    put_checked<std::remove_cv_t<Item>>(item);
    return checked_items<End, chars, position_after(position, form)>{};
}
template <class End, format_chars chars, std::int64_t position, class Item>
    requires(End::trapped)
[[nodiscard]] auto operator<<(checked_items<End, chars, position> &&items, const Item &item) {
    constexpr item_form form = output_form<End::input, std::remove_cv_t<Item>>();
    if constexpr (!items_fit(parsed_literal<chars>, position, form))
        static_assert(format_check<item_error_message<chars>(position, form.count, form.kind)>::passed);
    put_checked<std::remove_cv_t<Item>>(item);
    return checked_items<End, chars, position_after(position, form)>{{items.end()}};
}
template <class End, format_chars chars, std::int64_t position, class Item>
    requires(!End::trapped)
auto operator>>(checked_items<End, chars, position> &&, Item &&item) {
    constexpr item_form form = input_form<End::input, Item>();
    if constexpr (!items_fit(parsed_literal<chars>, position, form))
        static_assert(format_check<item_error_message<chars>(position, form.count, form.kind)>::passed);
    get_checked<Item>(static_cast<Item &&>(item));
    return checked_items<End, chars, position_after(position, form)>{};
}
template <class End, format_chars chars, std::int64_t position, class Item>
    requires(End::trapped)
[[nodiscard]] auto operator>>(checked_items<End, chars, position> &&items, Item &&item) {
    constexpr item_form form = input_form<End::input, Item>();
    if constexpr (!items_fit(parsed_literal<chars>, position, form))
        static_assert(format_check<item_error_message<chars>(position, form.count, form.kind)>::passed);
    get_checked<Item>(static_cast<Item &&>(item));
    return checked_items<End, chars, position_after(position, form)>{{items.end()}};
}

// The statement object of a trapped statement: its end, whose status its
// items hand to the program, or it itself when it has none.
template <bool is_input, format_chars chars> class trapped_checked_statement : public checked_end<true, is_input> {
  public:
    template <class T> void operator,(T &&) const { refuse_comma<T>(); }
    explicit operator bool() && { return bool(this->finish()); }
    operator status() && { return this->finish(); }
    // The place of the first item.
    checked_items<checked_end<true, is_input>, chars, 0> items() { return {{this}}; }

  private:
    friend statement_maker;
    trapped_checked_statement() = default;
};
template <bool is_input, format_chars chars, class Item>
[[nodiscard]] auto operator<<(trapped_checked_statement<is_input, chars> &&statement, const Item &item) {
    return statement.items() << item;
}
template <bool is_input, format_chars chars, class Item>
[[nodiscard]] auto operator>>(trapped_checked_statement<is_input, chars> &&statement, Item &&item) {
    return statement.items() >> static_cast<Item &&>(item);
}

// The two objects of an untrapped statement, made by `write` or `read`
// in default arguments so that they last as long as the expression: its
// end, the same for every format (statement_maker makes it), and the
// place of its first item, which holds nothing.
using checked_output_end = checked_end<false, false>;
using checked_input_end = checked_end<false, true>;
template <format_chars chars> using checked_output = checked_items<checked_output_end, chars, 0>;
template <format_chars chars> using trapped_checked_output = trapped_checked_statement<false, chars>;
template <format_chars chars> using checked_input = checked_items<checked_input_end, chars, 0>;
template <format_chars chars> using trapped_checked_input = trapped_checked_statement<true, chars>;

// A bare literal where a format belongs.
template <std::size_t n> void refuse_literal_format() {
    static_assert(n == 0, "a format literal is checked when the program is compiled: write it as \"(...)\"_fmt "
                          "(unitio::literals), or pass a std::string_view to have it checked when the "
                          "statement runs");
}

}  // namespace detail

// WRITE(unit,fmt) and READ(unit,fmt): `fmt` a literal with the suffix
// _fmt, checked when the program is compiled (see unitio_format.hpp), or
// a std::string_view, checked by the library when the statement begins
// and as each item comes, as in C.  The same on an internal file, whose
// records take the place of the unit (list-directed without `fmt`).  The
// trap, if any, comes last.
inline output_statement<false> &&write(
    statement_unit unit, std::string_view fmt,
    output_statement<false> &&s = detail::statement_maker::make<output_statement<false>>()) {
    detail::begin_write(unit, fmt);
    return static_cast<output_statement<false> &&>(s);
}
[[nodiscard]] inline output_statement<true> &&write(
    statement_unit unit, std::string_view fmt, trap conditions,
    output_statement<true> &&s = detail::statement_maker::make<output_statement<true>>()) {
    io_trap(int4(conditions));
    detail::begin_write(unit, fmt);
    return static_cast<output_statement<true> &&>(s);
}
template <detail::format_chars chars>
detail::checked_output<chars> &&write(
    statement_unit unit, format_literal<chars>,
    detail::checked_output_end && = detail::statement_maker::make<detail::checked_output_end>(),
    detail::checked_output<chars> &&s = {}) {
    io_begin_write_formatted(unit.of_output(), chars.text, int4(chars.size()));
    return static_cast<detail::checked_output<chars> &&>(s);
}
template <detail::format_chars chars>
[[nodiscard]] detail::trapped_checked_output<chars> &&write(
    statement_unit unit, format_literal<chars>, trap conditions,
    detail::trapped_checked_output<chars> &&s =
        detail::statement_maker::make<detail::trapped_checked_output<chars>>()) {
    io_trap(int4(conditions));
    io_begin_write_formatted(unit.of_output(), chars.text, int4(chars.size()));
    return static_cast<detail::trapped_checked_output<chars> &&>(s);
}
template <std::size_t n, class... Rest> void write(statement_unit, const char (&)[n], Rest &&...) {
    detail::refuse_literal_format<n>();
}

inline output_statement<false> &&write(
    records file, output_statement<false> &&s = detail::statement_maker::make<output_statement<false>>()) {
    detail::begin_write(file);
    return static_cast<output_statement<false> &&>(s);
}
[[nodiscard]] inline output_statement<true> &&write(
    records file, trap conditions,
    output_statement<true> &&s = detail::statement_maker::make<output_statement<true>>()) {
    io_trap(int4(conditions));
    detail::begin_write(file);
    return static_cast<output_statement<true> &&>(s);
}
inline output_statement<false> &&write(
    records file, std::string_view fmt,
    output_statement<false> &&s = detail::statement_maker::make<output_statement<false>>()) {
    detail::begin_write(file, fmt);
    return static_cast<output_statement<false> &&>(s);
}
[[nodiscard]] inline output_statement<true> &&write(
    records file, std::string_view fmt, trap conditions,
    output_statement<true> &&s = detail::statement_maker::make<output_statement<true>>()) {
    io_trap(int4(conditions));
    detail::begin_write(file, fmt);
    return static_cast<output_statement<true> &&>(s);
}
template <detail::format_chars chars>
detail::checked_output<chars> &&write(
    records file, format_literal<chars>,
    detail::checked_output_end && = detail::statement_maker::make<detail::checked_output_end>(),
    detail::checked_output<chars> &&s = {}) {
    io_begin_write_internal(file.data(), file.record_length(), file.record_count(), chars.text,
                            int4(chars.size()));
    return static_cast<detail::checked_output<chars> &&>(s);
}
template <detail::format_chars chars>
[[nodiscard]] detail::trapped_checked_output<chars> &&write(
    records file, format_literal<chars>, trap conditions,
    detail::trapped_checked_output<chars> &&s =
        detail::statement_maker::make<detail::trapped_checked_output<chars>>()) {
    io_trap(int4(conditions));
    io_begin_write_internal(file.data(), file.record_length(), file.record_count(), chars.text,
                            int4(chars.size()));
    return static_cast<detail::trapped_checked_output<chars> &&>(s);
}
template <std::size_t n, class... Rest> void write(records, const char (&)[n], Rest &&...) {
    detail::refuse_literal_format<n>();
}

inline input_statement<false> &&read(
    statement_unit unit, std::string_view fmt,
    input_statement<false> &&s = detail::statement_maker::make<input_statement<false>>()) {
    detail::begin_read(unit, fmt);
    return static_cast<input_statement<false> &&>(s);
}
[[nodiscard]] inline input_statement<true> &&read(
    statement_unit unit, std::string_view fmt, trap conditions,
    input_statement<true> &&s = detail::statement_maker::make<input_statement<true>>()) {
    io_trap(int4(conditions));
    detail::begin_read(unit, fmt);
    return static_cast<input_statement<true> &&>(s);
}
template <detail::format_chars chars>
detail::checked_input<chars> &&read(
    statement_unit unit, format_literal<chars>,
    detail::checked_input_end && = detail::statement_maker::make<detail::checked_input_end>(),
    detail::checked_input<chars> &&s = {}) {
    io_begin_read_formatted(unit.of_input(), chars.text, int4(chars.size()));
    return static_cast<detail::checked_input<chars> &&>(s);
}
template <detail::format_chars chars>
[[nodiscard]] detail::trapped_checked_input<chars> &&read(
    statement_unit unit, format_literal<chars>, trap conditions,
    detail::trapped_checked_input<chars> &&s =
        detail::statement_maker::make<detail::trapped_checked_input<chars>>()) {
    io_trap(int4(conditions));
    io_begin_read_formatted(unit.of_input(), chars.text, int4(chars.size()));
    return static_cast<detail::trapped_checked_input<chars> &&>(s);
}
template <std::size_t n, class... Rest> void read(statement_unit, const char (&)[n], Rest &&...) {
    detail::refuse_literal_format<n>();
}

inline input_statement<false> &&read(
    records_view file, input_statement<false> &&s = detail::statement_maker::make<input_statement<false>>()) {
    detail::begin_read(file);
    return static_cast<input_statement<false> &&>(s);
}
[[nodiscard]] inline input_statement<true> &&read(
    records_view file, trap conditions,
    input_statement<true> &&s = detail::statement_maker::make<input_statement<true>>()) {
    io_trap(int4(conditions));
    detail::begin_read(file);
    return static_cast<input_statement<true> &&>(s);
}
inline input_statement<false> &&read(
    records_view file, std::string_view fmt,
    input_statement<false> &&s = detail::statement_maker::make<input_statement<false>>()) {
    detail::begin_read(file, fmt);
    return static_cast<input_statement<false> &&>(s);
}
[[nodiscard]] inline input_statement<true> &&read(
    records_view file, std::string_view fmt, trap conditions,
    input_statement<true> &&s = detail::statement_maker::make<input_statement<true>>()) {
    io_trap(int4(conditions));
    detail::begin_read(file, fmt);
    return static_cast<input_statement<true> &&>(s);
}
template <detail::format_chars chars>
detail::checked_input<chars> &&read(
    records_view file, format_literal<chars>,
    detail::checked_input_end && = detail::statement_maker::make<detail::checked_input_end>(),
    detail::checked_input<chars> &&s = {}) {
    io_begin_read_internal(file.data(), file.record_length(), file.record_count(), chars.text,
                           int4(chars.size()));
    return static_cast<detail::checked_input<chars> &&>(s);
}
template <detail::format_chars chars>
[[nodiscard]] detail::trapped_checked_input<chars> &&read(
    records_view file, format_literal<chars>, trap conditions,
    detail::trapped_checked_input<chars> &&s =
        detail::statement_maker::make<detail::trapped_checked_input<chars>>()) {
    io_trap(int4(conditions));
    io_begin_read_internal(file.data(), file.record_length(), file.record_count(), chars.text,
                           int4(chars.size()));
    return static_cast<detail::trapped_checked_input<chars> &&>(s);
}
template <std::size_t n, class... Rest> void read(records_view, const char (&)[n], Rest &&...) {
    detail::refuse_literal_format<n>();
}

// A namelist group (NAMELIST /group/ ...), built once and used by
// unitio::write(unit, group) and unitio::read(unit, group), a unit or an
// internal file (unitio::records, unitio::records_view).  Its
// variables are added by reference and must outlive it: int2, int4,
// int8, real4, unitio::real8, unitio::complex8, unitio::complex16 and
// unitio::text<N> variables, and C arrays and std::arrays of them (a
// LOGICAL is an int4 variable added with add_logical, since a bool has
// not the size of the library's logical).  A bad or repeated name is
// error 6412 when it is added, as in C.
class namelist {
  public:
    explicit namelist(std::string_view group)
        : group_(io_namelist_create(group.data() ? group.data() : "", detail::text_length(group))) {}
    namelist(const namelist &) = delete;
    namelist &operator=(const namelist &) = delete;
    ~namelist() { io_namelist_free(group_); }

    template <class T> namelist &add(std::string_view name, T &variable) {
        add_elements(name, variable, 1);
        return *this;
    }
    template <class T, std::size_t N> namelist &add(std::string_view name, T (&variables)[N]) {
        add_elements(name, variables[0], int4(N));
        return *this;
    }
    template <class T, std::size_t N> namelist &add(std::string_view name, std::array<T, N> &variables) {
        add_elements(name, variables[0], int4(N));
        return *this;
    }
    namelist &add_logical(std::string_view name, int4 &variable, int4 count = 1) {
        io_namelist_add(group_, name.data(), detail::text_length(name), io_kind_logical, &variable, count, 0);
        return *this;
    }
    const io_namelist *group() const { return group_; }

  private:
    template <class T> void add_elements(std::string_view name, T &first, int4 count) {
        int4 kind = 0, length = 0;
        void *at = &first;
        if constexpr (std::same_as<T, int2>)
            kind = io_kind_int2;
        else if constexpr (std::same_as<T, int4>)
            kind = io_kind_int4;
        else if constexpr (std::same_as<T, int8>)
            kind = io_kind_int8;
        else if constexpr (std::same_as<T, real4>)
            kind = io_kind_real4;
        else if constexpr (std::same_as<T, real8>)
            kind = io_kind_real8, at = &first.value;
        else if constexpr (std::same_as<T, complex8>)
            kind = io_kind_complex8;
        else if constexpr (std::same_as<T, complex16>)
            kind = io_kind_complex16, at = &first.value;
        else if constexpr (detail::is_text_variable<T>::value)
            kind = io_kind_text, length = int4(T::size()), at = first.data();
        else
            static_assert(detail::always_false<T>, "not a namelist variable: int2, int4, int8, real4, "
                                                   "unitio::real8, unitio::complex8, unitio::complex16, "
                                                   "unitio::text<N> or an array of them (a LOGICAL: add_logical)");
        io_namelist_add(group_, name.data(), detail::text_length(name), kind, at, count, length);
    }
    io_namelist *group_;
};

// WRITE(unit, NML=group) and READ(unit, NML=group): statements of one
// call; with a trap, their status.
inline status write(statement_unit unit, const namelist &group) {
    return status(io_write_namelist(unit.of_output(), group.group()));
}
[[nodiscard]] inline status write(statement_unit unit, const namelist &group, trap conditions) {
    io_trap(int4(conditions));
    return status(io_write_namelist(unit.of_output(), group.group()));
}
inline status read(statement_unit unit, const namelist &group) {
    return status(io_read_namelist(unit.of_input(), group.group()));
}
[[nodiscard]] inline status read(statement_unit unit, const namelist &group, trap conditions) {
    io_trap(int4(conditions));
    return status(io_read_namelist(unit.of_input(), group.group()));
}

// The same on an internal file, whose records take the place of the
// unit: records of at most 80 characters as on a unit, each stored in the
// next internal record (one too long or too many: error 6909); input from
// the first record on, as in C.
inline status write(records file, const namelist &group) {
    return status(io_write_namelist_internal(file.data(), file.record_length(), file.record_count(), group.group()));
}
[[nodiscard]] inline status write(records file, const namelist &group, trap conditions) {
    io_trap(int4(conditions));
    return status(io_write_namelist_internal(file.data(), file.record_length(), file.record_count(), group.group()));
}
inline status read(records_view file, const namelist &group) {
    return status(io_read_namelist_internal(file.data(), file.record_length(), file.record_count(), group.group()));
}
[[nodiscard]] inline status read(records_view file, const namelist &group, trap conditions) {
    io_trap(int4(conditions));
    return status(io_read_namelist_internal(file.data(), file.record_length(), file.record_count(), group.group()));
}

// The statements of one call.  Without a trap the status is 0, or the
// run has ended with a report (io_open alone returns 6314 for a unit
// out of range); with one it is the statement's status.
inline status open(int4 unit, std::string_view name) {
    return status(io_open(unit, name.data(), detail::text_length(name)));
}
[[nodiscard]] inline status open(int4 unit, std::string_view name, trap conditions) {
    io_trap(int4(conditions));
    return open(unit, name);
}
inline status close(int4 unit, disposition d = keep) { return status(io_close(unit, int4(d))); }
[[nodiscard]] inline status close(int4 unit, disposition d, trap conditions) {
    io_trap(int4(conditions));
    return close(unit, d);
}
[[nodiscard]] inline status close(int4 unit, trap conditions) { return close(unit, keep, conditions); }
inline status rewind(int4 unit) { return status(io_rewind(unit)); }
[[nodiscard]] inline status rewind(int4 unit, trap conditions) {
    io_trap(int4(conditions));
    return rewind(unit);
}
inline status backspace(int4 unit) { return status(io_backspace(unit)); }
[[nodiscard]] inline status backspace(int4 unit, trap conditions) {
    io_trap(int4(conditions));
    return backspace(unit);
}
inline status endfile(int4 unit) { return status(io_endfile(unit)); }
[[nodiscard]] inline status endfile(int4 unit, trap conditions) {
    io_trap(int4(conditions));
    return endfile(unit);
}
inline status flush(int4 unit) { return status(io_flush(unit)); }
[[nodiscard]] inline status flush(int4 unit, trap conditions) {
    io_trap(int4(conditions));
    return flush(unit);
}

// OPEN with the options of io_open_with, joined with |:
// unitio::open(10, "scores.dat", io_status_old | io_action_read).
inline status open(int4 unit, std::string_view name, int4 options) {
    return status(io_open_with(unit, name.data(), detail::text_length(name), options));
}
[[nodiscard]] inline status open(int4 unit, std::string_view name, int4 options, trap conditions) {
    io_trap(int4(conditions));
    return open(unit, name, options);
}

/* Unformatted, direct-access and stream statements ---------------------- *
 *
 *     unitio::open(11, "state.bin", io_form_unformatted);
 *     unitio::write(11, unitio::unformatted) << n << x << values;  // WRITE(11) n, x, values
 *     unitio::read(11, unitio::unformatted) >> n >> x >> values;   // READ(11) n, x, values
 *     unitio::open(12, "table.dat", io_form_unformatted, unitio::recl(16));
 *     unitio::write(12, unitio::rec(5)) << n << x;                 // WRITE(12, REC=5) n, x
 *     unitio::open(13, "table.txt", 0, unitio::recl(20));
 *     unitio::write(13, unitio::rec(2), "(I5,F15.6)"_fmt) << n << x;
 *     unitio::open(14, "image.raw", io_form_unformatted | io_access_stream);
 *     unitio::read(14, unitio::pos(17)) >> header;                 // READ(14, POS=17) header
 *
 * The items of an unformatted, direct unformatted or stream statement
 * are those of list-directed ones, taken as their bytes; a C array,
 * std::array, std::span or contiguous range of int4, real4 or real8 is
 * one io_put_array or io_get_array call, of bool or texts one call per
 * element.  A formatted direct statement takes a format as the others
 * do: a _fmt literal, checked by the compiler, or a std::string_view. */

// The tags that choose the statement: unformatted sequential, the
// record of a direct statement, the byte of a stream statement (from 1;
// 0 where the last statement ended), and the record length of an open.
struct unformatted_tag {};
inline constexpr unformatted_tag unformatted{};
// A real where a number belongs would be cut to a whole one unseen.
struct rec {
    explicit constexpr rec(int4 n) : number(n) {}
    rec(std::floating_point auto) = delete;
    int4 number;
};
struct pos {
    explicit constexpr pos(std::int64_t p) : byte(p) {}
    pos(std::floating_point auto) = delete;
    std::int64_t byte;
};
struct recl {
    explicit constexpr recl(int4 n) : length(n) {}
    recl(std::floating_point auto) = delete;
    int4 length;
};

namespace detail {

template <class T>
concept byte_number = std::same_as<T, int4> || std::same_as<T, real4> || std::same_as<T, real8>;
// An array of real8 is one of binary64 values, which the array calls take.
static_assert(sizeof(real8) == sizeof(double));
template <class T> inline const void *first_byte(const T *p) {
    if constexpr (std::same_as<T, real8>)
        return &p->value;
    else
        return p;
}

}  // namespace detail

// An unformatted output statement, from `unitio::write` with a tag.
template <bool trapped> class byte_output : detail::statement_end<detail::call_end_write> {
  public:
    template <class T>
        requires detail::output_scalar<T> && (!std::same_as<T, bool>)
    byte_output &&operator<<(const T &v) && requires(!trapped) { return put(v); }
    template <class T>
        requires detail::output_scalar<T> && (!std::same_as<T, bool>)
    [[nodiscard]] byte_output &&operator<<(const T &v) && requires(trapped) { return put(v); }
    template <std::same_as<bool> B> byte_output &&operator<<(B v) && requires(!trapped) { return put(v); }
    template <std::same_as<bool> B> [[nodiscard]] byte_output &&operator<<(B v) && requires(trapped) {
        return put(v);
    }
    template <detail::output_range R> byte_output &&operator<<(const R &r) && requires(!trapped) {
        return put_range(r);
    }
    template <detail::output_range R>
    [[nodiscard]] byte_output &&operator<<(const R &r) && requires(trapped) {
        return put_range(r);
    }
    void operator<<(double) && = delete;  // not a real8 item: see unitio::real8
    void operator<<(char) && = delete;
    void operator<<(std::nullptr_t) && = delete;

    explicit operator bool() && requires(trapped) { return bool(this->end()); }
    operator status() && requires(trapped) { return this->end(); }

  private:
    friend detail::statement_maker;
    byte_output() = default;
    template <class T> byte_output &&put(const T &v) {
        if constexpr (std::is_convertible_v<const T &, std::string_view> && !std::same_as<T, bool>)
            detail::put_item<std::string_view>(std::string_view(v));
        else
            detail::put_item<T>(v);
        return static_cast<byte_output &&>(*this);
    }
    template <class R> byte_output &&put_range(const R &r) {
        using T = std::remove_cv_t<std::ranges::range_value_t<const R>>;
        if constexpr (detail::byte_number<T>)
            io_put_array(detail::first_byte(std::ranges::data(r)), int4(std::ranges::size(r)), int4(sizeof(T)));
        else
            detail::put_items(r);
        return static_cast<byte_output &&>(*this);
    }
};

// An unformatted input statement, from `unitio::read` with a tag.
template <bool trapped> class byte_input : detail::statement_end<detail::call_end_read> {
  public:
    template <class T>
        requires detail::input_scalar<T>
    byte_input &&operator>>(T &v) && requires(!trapped) { return get(v); }
    template <class T>
        requires detail::input_scalar<T>
    [[nodiscard]] byte_input &&operator>>(T &v) && requires(trapped) { return get(v); }
    template <detail::input_range R> byte_input &&operator>>(R &&r) && requires(!trapped) {
        return get_range(r);
    }
    template <detail::input_range R> [[nodiscard]] byte_input &&operator>>(R &&r) && requires(trapped) {
        return get_range(r);
    }

    explicit operator bool() && requires(trapped) { return bool(this->end()); }
    operator status() && requires(trapped) { return this->end(); }

  private:
    friend detail::statement_maker;
    byte_input() = default;
    template <class T> byte_input &&get(T &v) {
        detail::get_item<T>(v);
        return static_cast<byte_input &&>(*this);
    }
    template <class R> byte_input &&get_range(R &r) {
        using T = std::ranges::range_value_t<R>;
        if constexpr (detail::byte_number<T>)
            io_get_array(const_cast<void *>(detail::first_byte(std::ranges::data(r))),
                         int4(std::ranges::size(r)), int4(sizeof(T)));
        else
            detail::get_items(r);
        return static_cast<byte_input &&>(*this);
    }
};

namespace detail {

inline void begin_write(statement_unit u, unformatted_tag) { io_begin_write_unformatted(u.of_output()); }
inline void begin_write(statement_unit u, rec r) { io_begin_write_direct(u.of_output(), r.number); }
inline void begin_write(statement_unit u, pos p) { io_begin_write_stream(u.of_output(), p.byte); }
inline void begin_read(statement_unit u, unformatted_tag) { io_begin_read_unformatted(u.of_input()); }
inline void begin_read(statement_unit u, rec r) { io_begin_read_direct(u.of_input(), r.number); }
inline void begin_read(statement_unit u, pos p) { io_begin_read_stream(u.of_input(), p.byte); }
template <class Tag>
concept byte_statement_tag =
    std::same_as<Tag, unformatted_tag> || std::same_as<Tag, rec> || std::same_as<Tag, pos>;

}  // namespace detail

// WRITE(unit) and READ(unit): unformatted sequential (unitio::unformatted),
// direct (unitio::rec(n)) or stream (unitio::pos(p)).
template <detail::byte_statement_tag Tag>
byte_output<false> &&write(statement_unit unit, Tag tag,
                           byte_output<false> &&s = detail::statement_maker::make<byte_output<false>>()) {
    detail::begin_write(unit, tag);
    return static_cast<byte_output<false> &&>(s);
}
template <detail::byte_statement_tag Tag>
[[nodiscard]] byte_output<true> &&write(statement_unit unit, Tag tag, trap conditions,
                                        byte_output<true> &&s = detail::statement_maker::make<byte_output<true>>()) {
    io_trap(int4(conditions));
    detail::begin_write(unit, tag);
    return static_cast<byte_output<true> &&>(s);
}
template <detail::byte_statement_tag Tag>
byte_input<false> &&read(statement_unit unit, Tag tag,
                         byte_input<false> &&s = detail::statement_maker::make<byte_input<false>>()) {
    detail::begin_read(unit, tag);
    return static_cast<byte_input<false> &&>(s);
}
template <detail::byte_statement_tag Tag>
[[nodiscard]] byte_input<true> &&read(statement_unit unit, Tag tag, trap conditions,
                                      byte_input<true> &&s = detail::statement_maker::make<byte_input<true>>()) {
    io_trap(int4(conditions));
    detail::begin_read(unit, tag);
    return static_cast<byte_input<true> &&>(s);
}

// WRITE(unit, fmt, REC=n) and READ(unit, fmt, REC=n): a formatted direct
// statement, its format a _fmt literal or a std::string_view as above.
inline output_statement<false> &&write(
    statement_unit unit, rec r, std::string_view fmt,
    output_statement<false> &&s = detail::statement_maker::make<output_statement<false>>()) {
    io_begin_write_direct_formatted(unit.of_output(), r.number, detail::format_data(fmt), detail::text_length(fmt));
    return static_cast<output_statement<false> &&>(s);
}
[[nodiscard]] inline output_statement<true> &&write(
    statement_unit unit, rec r, std::string_view fmt, trap conditions,
    output_statement<true> &&s = detail::statement_maker::make<output_statement<true>>()) {
    io_trap(int4(conditions));
    io_begin_write_direct_formatted(unit.of_output(), r.number, detail::format_data(fmt), detail::text_length(fmt));
    return static_cast<output_statement<true> &&>(s);
}
template <detail::format_chars chars>
detail::checked_output<chars> &&write(
    statement_unit unit, rec r, format_literal<chars>,
    detail::checked_output_end && = detail::statement_maker::make<detail::checked_output_end>(),
    detail::checked_output<chars> &&s = {}) {
    io_begin_write_direct_formatted(unit.of_output(), r.number, chars.view().data(),
                                    int4(chars.size()));
    return static_cast<detail::checked_output<chars> &&>(s);
}
template <std::size_t n, class... Rest> void write(statement_unit, rec, const char (&)[n], Rest &&...) {
    detail::refuse_literal_format<n>();
}
inline input_statement<false> &&read(
    statement_unit unit, rec r, std::string_view fmt,
    input_statement<false> &&s = detail::statement_maker::make<input_statement<false>>()) {
    io_begin_read_direct_formatted(unit.of_input(), r.number, detail::format_data(fmt), detail::text_length(fmt));
    return static_cast<input_statement<false> &&>(s);
}
[[nodiscard]] inline input_statement<true> &&read(
    statement_unit unit, rec r, std::string_view fmt, trap conditions,
    input_statement<true> &&s = detail::statement_maker::make<input_statement<true>>()) {
    io_trap(int4(conditions));
    io_begin_read_direct_formatted(unit.of_input(), r.number, detail::format_data(fmt), detail::text_length(fmt));
    return static_cast<input_statement<true> &&>(s);
}
template <detail::format_chars chars>
detail::checked_input<chars> &&read(
    statement_unit unit, rec r, format_literal<chars>,
    detail::checked_input_end && = detail::statement_maker::make<detail::checked_input_end>(),
    detail::checked_input<chars> &&s = {}) {
    io_begin_read_direct_formatted(unit.of_input(), r.number, chars.view().data(),
                                   int4(chars.size()));
    return static_cast<detail::checked_input<chars> &&>(s);
}
template <std::size_t n, class... Rest> void read(statement_unit, rec, const char (&)[n], Rest &&...) {
    detail::refuse_literal_format<n>();
}

// OPEN of a direct-access file: io_open_direct with the options and the
// record length (bytes unformatted, characters formatted).
inline status open(int4 unit, std::string_view name, int4 options, recl length) {
    return status(io_open_direct(unit, name.data(), detail::text_length(name), options, length.length));
}
[[nodiscard]] inline status open(int4 unit, std::string_view name, int4 options, recl length,
                                 trap conditions) {
    io_trap(int4(conditions));
    return open(unit, name, options, length);
}

// INQUIRE by unit or by file name: the answer of io_inquire_unit or
// io_inquire_file (an error of the INQUIRE is reported as any other).
inline io_inquiry inquire(int4 unit) {
    io_inquiry answer{};
    io_inquire_unit(unit, &answer);
    return answer;
}
inline io_inquiry inquire(std::string_view name) {
    io_inquiry answer{};
    io_inquire_file(name.data(), detail::text_length(name), &answer);
    return answer;
}

}  // namespace unitio

#endif  // C++20
#endif
