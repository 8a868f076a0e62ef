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
// The items' own expressions are evaluated in list order, inside the
// statement: they must not make statements of their own, as in C (one
// that does is reported as error 6930).  An item expression that throws
// ends the statement with the items it has.
//
// An item list whose length is known only at run time (an array written
// element by element) has no form here yet: write it with the C calls,
// io_begin_write, one io_put_real4 per element and io_end_write.
//
// Items pick their call by type: texts (string literals, std::string,
// std::string_view, unitio::text<N>) go to io_put_text with their exact
// length; int4 to io_put_int4; real4 to io_put_real4.  A double item does
// not compile: the interface has no binary64 item, and converting it to
// real4 silently would change the printed digits; write
// static_cast<real4>(v) to say so.  char and bool items do not compile
// either (they would print as integers).  Other integer types than int4
// are ambiguous and need a cast.  An input item is a real4, an int4 or a
// unitio::text<N> variable.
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

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "unitio/unitio.h"

namespace unitio {

using ::int4;
using ::real4;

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

}  // namespace detail

// An output statement, from `unitio::write`.  Trapped statements hand
// over their status; see the top of this file.
template <bool trapped> class output_statement : detail::statement_end<detail::call_end_write> {
  public:
    output_statement &&operator<<(std::string_view t) && requires(!trapped) { return put(t); }
    output_statement &&operator<<(const char *t) && requires(!trapped) { return put(t); }
    output_statement &&operator<<(int4 v) && requires(!trapped) { return put(v); }
    output_statement &&operator<<(real4 v) && requires(!trapped) { return put(v); }
    [[nodiscard]] output_statement &&operator<<(std::string_view t) && requires(trapped) { return put(t); }
    [[nodiscard]] output_statement &&operator<<(const char *t) && requires(trapped) { return put(t); }
    [[nodiscard]] output_statement &&operator<<(int4 v) && requires(trapped) { return put(v); }
    [[nodiscard]] output_statement &&operator<<(real4 v) && requires(trapped) { return put(v); }
    void operator<<(double) && = delete;  // no binary64 item: cast to real4
    void operator<<(char) && = delete;    // a one-character text is "c", not 'c'
    void operator<<(bool) && = delete;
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
};

// An input statement, from `unitio::read`.
template <bool trapped> class input_statement : detail::statement_end<detail::call_end_read> {
  public:
    input_statement &&operator>>(real4 &v) && requires(!trapped) { return get(v); }
    input_statement &&operator>>(int4 &v) && requires(!trapped) { return get(v); }
    template <std::size_t N> input_statement &&operator>>(text<N> &v) && requires(!trapped) { return get(v); }
    [[nodiscard]] input_statement &&operator>>(real4 &v) && requires(trapped) { return get(v); }
    [[nodiscard]] input_statement &&operator>>(int4 &v) && requires(trapped) { return get(v); }
    template <std::size_t N> [[nodiscard]] input_statement &&operator>>(text<N> &v) && requires(trapped) {
        return get(v);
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
