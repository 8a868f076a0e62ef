// The two programs as a user runs them: in a fresh working directory,
// on a terminal and with redirected streams, comparing izlaz.dat,
// ulaz.dat, standard output, standard error and the exit code.
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <bit>
#include <functional>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/script.h"
#include "unitio/number/number_text.h"

using namespace test;
using namespace unitio::detail;

namespace {

// The cases of operacije are named by the contents of ulaz.dat.
struct NameByUlaz {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &info) const {
        // googletest uses this string as the last part of each test's name, so the cases of a
        // suite need contents that give different names.
        return text_name(info.param.ulaz);
    }
};

// Right-justifies a text in a field, as the records do: field("2.290994", 15) puts 7 blanks before
// the 8 characters. The text must not be longer than the width, since the subtraction is unsigned
// and would wrap to a huge count.
std::string field(const std::string &text, size_t width) {
    return std::string(width - text.size(), ' ') + text;
}

// Takes the digits from the library's own conversion, so expectations built with it check layout
// and values but not the conversion itself. The tests that spell their records out in full pin the
// digits. The returned length bounds the string, so no terminator is needed in the buffer.
std::string real_text(float v) {
    char buf[real4_text_max];
    return std::string(buf, static_cast<size_t>(real4_text(v, buf)));
}

// Holds no line end, because where that comes depends on the console: from the read when input and
// output share a terminal, otherwise at exit.
const std::string prompt = "uneti dva broja pri cemu je prvi veci od drugog";

// fundemo's two records for the printed texts of e and d and the
// integers n and m.
std::string fundemo_records(const std::string &e, const std::string &d, int n, int m) {
    // The first record is exactly 80 bytes: 18 through e, 36 through d, 55 and 74 through the
    // integers, and " float" fills the rest. The text " float(n)=" is therefore split, and its
    // remainder starts the second record after a new leading blank. Numbers that follow text have
    // no separating blank, hence widths of 15 and 11 and not 16 and 12.
    return " e=" + field(e, 15) + " d=" + field(d, 15) + " int(e)=" + field(std::to_string(n), 11) +
           " int(d)=" + field(std::to_string(m), 11) + " float\r\n (n)=" +
           field(real_text(static_cast<float>(n)), 15) + " float(m)=" +
           field(real_text(static_cast<float>(m)), 15) + "\r\n";
}

// The line end in front belongs to the report, so it is expected in standard error even when
// nothing was written there before.
std::string math_report(const std::string &number, const std::string &text) {
    return "\r\nrun-time error " + number + ": MATH\r\n- " + text + "\r\n";
}

/* fundemo -------------------------------------------------------------------- */

struct FundemoResult {
    // Carries no final line end: the terminal test adds "\r\n" and the redirected one "\n".
    const char *input;
    // The printed digits without padding; fundemo_records sets them into their fields.
    const char *e, *d;
    int n, m;
};

// googletest calls this to show the parameter when a case fails.
void PrintTo(const FundemoResult &c, std::ostream *os) { *os << quoted(c.input); }

class Fundemo : public ::testing::TestWithParam<FundemoResult> {};

TEST_P(Fundemo, WritesItsRecordsOnATerminal) {
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    RunResult r = run_on_terminal(program("fundemo"), {std::string(GetParam().input) + "\r\n"}, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The read ends the prompt line; the typed Enter ends the rest.
    EXPECT_EQ(r.out, prompt + "\r\n");
    EXPECT_EQ(read_file(dir.file("izlaz.dat")),
              fundemo_records(GetParam().e, GetParam().d, GetParam().n, GetParam().m));
}

// The same cases as on the terminal, but with lines ended by "\n" alone and the two streams
// separate; the file must come out byte for byte the same.
TEST_P(Fundemo, WritesTheSameWithRedirectedStreams) {
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    o.input = std::string(GetParam().input) + "\n";
    RunResult r = run(program("fundemo"), o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, prompt + "\r\n");  // the line end comes at exit
    EXPECT_EQ(read_file(dir.file("izlaz.dat")),
              fundemo_records(GetParam().e, GetParam().d, GetParam().n, GetParam().m));
}

// 5 3 and -5 3 share e and differ only in d, as do 1 0.5 and -1 0.5, so a lost sign would show in
// d alone. The last case spreads the two numbers over two input lines.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Fundemo,
    ::testing::Values(FundemoResult{"1 0.5", "2.290994", "8.026080E-02", 2, 0},
                      FundemoResult{"5 3", "2.457738", "7.662171E-02", 2, 0},
                      FundemoResult{"1.5 0.5", "2.118034", "2.212181E-01", 2, 0},
                      FundemoResult{"-5 3", "2.457738", "1.156855E-01", 2, 0},
                      FundemoResult{"-1 0.5", "2.290994", "5.459752E-02", 2, 0},
                      FundemoResult{"1\r\n0.5", "2.290994", "8.026080E-02", 2, 0}),
    NameByInput());

// Spelled out without the helpers, so that a mistake shared by fundemo_records and the program
// cannot pass. The 129 bytes are records of 80 and 45 with two line ends of 2.
TEST(Fundemo, TheRecordsForOneAndAHalfAreExactly129Bytes) {
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    o.input = "1 0.5\n";
    RunResult r = run(program("fundemo"), o);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(dir.file("izlaz.dat")),
              " e=       2.290994 d=   8.026080E-02 int(e)=          2 int(d)=          0 float\r\n"
              " (n)=       2.000000 float(m)=   0.000000E+00\r\n");
}

// The input includes whatever ends it, because some cases end with a control character and no
// Enter.
struct FundemoFailure {
    std::string input;
    std::string err;
};

void PrintTo(const FundemoFailure &c, std::ostream *os) { *os << quoted(c.input); }

class FundemoFails : public ::testing::TestWithParam<FundemoFailure> {};

// Runs each case without an izlaz.dat and with one of 500 bytes. The program opens the file before
// it prompts, so the second pass shows that opening alone must not cut the old contents.
TEST_P(FundemoFails, WithItsReportAndLeavesIzlazDatAlone) {
    for (bool existing : {false, true}) {
        TempDir dir;
        if (existing)
            write_file(dir.file("izlaz.dat"), std::string(500, 'k'));
        RunOptions o;
        o.cwd = dir.path;
        RunResult r = run_on_terminal(program("fundemo"), {GetParam().input}, o);
        EXPECT_EQ(r.exit_code, 1) << GetParam().input;
        EXPECT_EQ(r.err, GetParam().err) << GetParam().input;
        EXPECT_EQ(r.out, prompt + "\r\n");
        EXPECT_EQ(read_file(dir.file("izlaz.dat")), existing ? std::string(500, 'k') : "");
    }
}

// The arithmetic failures come first, then those of the read. "\x1a" is Ctrl-Z, here followed by
// Enter, and "\x04" is Ctrl-D, the terminal's usual end-of-file character; both must give the same
// report, also when one number was already read. 1E39 is beyond the largest float, about 3.4E38.
INSTANTIATE_TEST_SUITE_P(
    Inputs, FundemoFails,
    ::testing::Values(
        FundemoFailure{"1 2\r\n", math_report("M6201", "sqrt: DOMAIN error")},
        FundemoFailure{"3 5\r\n", math_report("M6201", "sqrt: DOMAIN error")},
        FundemoFailure{"2 1\r\n", math_report("M6201", "sqrt: DOMAIN error")},
        FundemoFailure{"3 1\r\n", math_report("M6201", "sqrt: DOMAIN error")},
        FundemoFailure{"1 1\r\n", math_report("M6103", "floating-point error: divide by zero")},
        FundemoFailure{"-1 1\r\n", math_report("M6103", "floating-point error: divide by zero")},
        FundemoFailure{"3 3\r\n", math_report("M6103", "floating-point error: divide by zero")},
        FundemoFailure{"0 0\r\n", math_report("M6101", "floating-point error: invalid")},
        FundemoFailure{"1.0E+19 1\r\n", math_report("M6205", "sin: TLOSS error")},
        FundemoFailure{"\x1a\r\n", report("F6501", "READ", "CON")},
        FundemoFailure{"\x04", report("F6501", "READ", "CON")},
        FundemoFailure{"1\r\n\x04", report("F6501", "READ", "CON")},
        FundemoFailure{"a b\r\n", report("F6103", "READ", "CON")},
        FundemoFailure{"'1' 2\r\n", report("F6504", "READ", "CON")},
        FundemoFailure{"1E39 1\r\n", report("F6104", "READ", "CON")},
        FundemoFailure{std::string(140, '1') + "\r\n", report("F6407", "READ", "CON")}),
    NameByInput());

// Both runs write 129 bytes, so it is the changed values of e and d that prove the replacement,
// while an append would double the length.
TEST(Fundemo, ASecondRunReplacesTheFile) {
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    o.input = "5 3\n";
    EXPECT_EQ(run(program("fundemo"), o).exit_code, 0);
    o.input = "1 0.5\n";
    EXPECT_EQ(run(program("fundemo"), o).exit_code, 0);
    EXPECT_EQ(read_file(dir.file("izlaz.dat")), fundemo_records("2.290994", "8.026080E-02", 2, 0));
}

// The open fails before anything is printed, so standard output lacks even the line end that exit
// would add after a prompt.
TEST(Fundemo, ADirectoryInTheWayIsReportedBeforeThePrompt) {
    TempDir dir;
    mkdir(dir.file("izlaz.dat").c_str(), 0777);
    RunOptions o;
    o.cwd = dir.path;
    o.input = "1 0.5\n";
    RunResult r = run(program("fundemo"), o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6414", "OPEN", "izlaz.dat"));
    EXPECT_EQ(r.out, "");
}

/* fundemo's console ---------------------------------------------------------- */

// The console is one shared connection only when standard input and
// standard output are both terminals.  With two connections the read does
// not end the prompt line, so at the end of the input the report comes
// before that line end; on a shared console the line end comes first.
TEST(FundemoConsole, WithOneHandleATerminalThePromptLineStaysOpenThroughTheRead) {
    struct Case {
        const char *what;
        Terminal terminal;
        Stdin stdin_kind;
        std::vector<std::string> typed;
    };
    // Only the last case has a terminal to type on, so it needs Ctrl-D to end its input; the
    // others type nothing.
    const Case cases[] = {
        {"input a file, output on the terminal", Terminal::out_and_err, Stdin::file, {}},
        {"input /dev/null, output on the terminal", Terminal::out_and_err, Stdin::null, {}},
        {"input a pipe, output on the terminal", Terminal::out_and_err, Stdin::pipe, {}},
        {"input the terminal, output a pipe", Terminal::in_only, Stdin::pipe, {"\x04"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        RunOptions o;
        o.cwd = dir.path;
        o.terminal = c.terminal;
        o.stdin_kind = c.stdin_kind;
        RunResult r = run_on_terminal(program("fundemo"), c.typed, o);
        EXPECT_EQ(r.exit_code, 1);
        // Standard output and standard error are one stream here.
        EXPECT_EQ(r.out, prompt + report("F6501", "READ", "CON") + "\r\n");
        EXPECT_EQ(read_file(dir.file("izlaz.dat")), "");
    }
}

// On a shared console the line end before the read goes to standard
// output, which may be a descriptor of its own, open for writing only.
TEST(FundemoConsole, TheLineEndBeforeTheReadGoesToStandardOutput) {
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    o.terminal = Terminal::split_modes;
    RunResult r = run_on_terminal(program("fundemo"), {"1 0.5\r\n"}, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, prompt + "\r\n");
    EXPECT_EQ(read_file(dir.file("izlaz.dat")), fundemo_records("2.290994", "8.026080E-02", 2, 0));
}

/* operacije ------------------------------------------------------------------- */

std::string operacije_record(float s, float p, float q, float r) {
    // The leading blank is the line control character that the console drops. With it the fields
    // of 15, 16, 16 and 16 columns make 64 bytes: each later number has a separating blank of its
    // own.
    return " " + field(real_text(s), 15) + field(real_text(p), 16) + field(real_text(q), 16) +
           field(real_text(r), 16);
}

// The whole contents of ulaz.dat, line ends included, and the four results in the order they are
// printed.
struct OperacijeCase {
    std::string ulaz;
    float s, p, q, r;
};

void PrintTo(const OperacijeCase &c, std::ostream *os) { *os << quoted(c.ulaz); }

class Operacije : public ::testing::TestWithParam<OperacijeCase> {};

TEST_P(Operacije, WritesOneRecordToTheFileAndTheConsole) {
    TempDir dir;
    write_file(dir.file("ulaz.dat"), GetParam().ulaz);
    // Older contents must be gone afterwards, not merely overwritten at the front.
    write_file(dir.file("izlaz.dat"), "an older result\r\n");
    RunOptions o;
    o.cwd = dir.path;
    RunResult r = run(program("operacije"), o);
    const OperacijeCase &c = GetParam();
    std::string record = operacije_record(c.s, c.p, c.q, c.r);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(dir.file("izlaz.dat")), record + "\r\n");
    // The console shows the file's record without its first character.
    EXPECT_EQ(r.out, record.substr(1) + "\r\n");
    EXPECT_EQ(read_file(dir.file("ulaz.dat")), c.ulaz);
}

// For inputs a and b the rows expect a+b+20, a*b*20, b/20 and the square root of a: 3 4 gives 27,
// 240, 0.2 and 1.7320508. In ",5" the empty first value leaves a at 0, and values beyond the
// second are ignored. The tiny inputs are computed in double and rounded once to float: 1E-40/20
// is still a denormal, but 1E-44/20 is below half the smallest one and becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Operacije,
    ::testing::Values(OperacijeCase{"3 4\r\n", 27, 240, 0.2f, 1.7320508f},
                      OperacijeCase{"1 2", 23, 40, 0.1f, 1},
                      OperacijeCase{"4\r\n5\r\n", 29, 400, 0.25f, 2},
                      OperacijeCase{"4,5 6\n", 29, 400, 0.25f, 2},
                      OperacijeCase{"4 5\n7 8\n9\n", 29, 400, 0.25f, 2},
                      OperacijeCase{",5\n", 25, 0, 0.25f, 0},
                      OperacijeCase{"0 0\n", 20, 0, 0, 0},
                      OperacijeCase{"1 1E-40\n", 21, static_cast<float>(1e-40f * 20.0),
                                    static_cast<float>(static_cast<double>(1e-40f) / 20.0), 1},
                      OperacijeCase{"1 1E-44\n", 21, static_cast<float>(1e-44f * 20.0), 0, 1}),
    NameByUlaz());

TEST(Operacije, TheExactRecordForThreeAndFour) {
    TempDir dir;
    write_file(dir.file("ulaz.dat"), "3 4\n");
    RunOptions o;
    o.cwd = dir.path;
    RunResult r = run(program("operacije"), o);
    EXPECT_EQ(read_file(dir.file("izlaz.dat")),
              "       27.000000      240.000000    2.000000E-01        1.732051\r\n");
    EXPECT_EQ(r.out, "      27.000000      240.000000    2.000000E-01        1.732051\r\n");
}

// Nothing is typed, since the numbers come from ulaz.dat.
TEST(Operacije, OnATerminalTheRecordIsShownTheSame) {
    TempDir dir;
    write_file(dir.file("ulaz.dat"), "3 4\n");
    RunOptions o;
    o.cwd = dir.path;
    RunResult r = run_on_terminal(program("operacije"), {}, o);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "      27.000000      240.000000    2.000000E-01        1.732051\r\n");
}

struct OperacijeFailure {
    std::string ulaz;
    std::string err;
};

void PrintTo(const OperacijeFailure &c, std::ostream *os) { *os << quoted(c.ulaz); }

class OperacijeFails : public ::testing::TestWithParam<OperacijeFailure> {};

// Reading and arithmetic must both finish before either output begins: a failure in any of them
// leaves izlaz.dat as it was and the console empty.
TEST_P(OperacijeFails, BeforeAnyOutput) {
    TempDir dir;
    write_file(dir.file("ulaz.dat"), GetParam().ulaz);
    write_file(dir.file("izlaz.dat"), "kept\r\n");
    RunOptions o;
    o.cwd = dir.path;
    RunResult r = run(program("operacije"), o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, GetParam().err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(dir.file("izlaz.dat")), "kept\r\n");
    EXPECT_EQ(read_file(dir.file("ulaz.dat")), GetParam().ulaz);
}

// 3E38 3E38 reads well but its sum overflows, while 1E30 1E10 overflows only in the product. 1E39
// fits a double but not a float and 1E400 fits neither, hence two different reports. The last
// literal is split after "\x7f" because the E would otherwise count as a hex digit, and its length
// of 7 is given because it contains zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Inputs, OperacijeFails,
    ::testing::Values(
        OperacijeFailure{"-4 2\n", math_report("M6201", "sqrt: DOMAIN error")},
        OperacijeFailure{"3E38 3E38\n", math_report("M6104", "floating-point error: overflow")},
        OperacijeFailure{"1E30 1E10\n", math_report("M6104", "floating-point error: overflow")},
        OperacijeFailure{"", report("F6501", "READ", "ulaz.dat")},
        OperacijeFailure{"   \n \n", report("F6501", "READ", "ulaz.dat")},
        OperacijeFailure{"5\n", report("F6501", "READ", "ulaz.dat")},
        OperacijeFailure{"x 1\n", report("F6103", "READ", "ulaz.dat")},
        OperacijeFailure{"(1,2) 1\n", report("F6504", "READ", "ulaz.dat")},
        OperacijeFailure{"\"1\" 2\n", report("F6504", "READ", "ulaz.dat")},
        OperacijeFailure{"1E39 1\n", report("F6104", "READ", "ulaz.dat")},
        OperacijeFailure{"1E400 1\n", report("F6102", "READ", "ulaz.dat")},
        OperacijeFailure{std::string("\x7f" "ELF\0\0\x01", 7), report("F6103", "READ", "ulaz.dat")}),
    NameByUlaz());

// The read then meets the end at once, so the report is the one for an empty file.
TEST(Operacije, AMissingInputFileIsCreatedEmpty) {
    TempDir dir;
    write_file(dir.file("izlaz.dat"), "kept\r\n");
    RunOptions o;
    o.cwd = dir.path;
    RunResult r = run(program("operacije"), o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6501", "READ", "ulaz.dat"));
    EXPECT_TRUE(file_exists(dir.file("ulaz.dat")));
    EXPECT_EQ(read_file(dir.file("ulaz.dat")), "");
    EXPECT_EQ(read_file(dir.file("izlaz.dat")), "kept\r\n");
}

// Whatever a non-blocking descriptor holds now.
std::string drain(int fd) {
    std::string got;
    char buf[4096];
    ssize_t n;
    // Ends at 0, when a FIFO has no writer left, or at -1, when nothing more is waiting; on a
    // blocking descriptor the loop could hang.
    while ((n = read(fd, buf, sizeof buf)) > 0)
        got.append(buf, static_cast<size_t>(n));
    return got;
}

// izlaz.dat may name something that is not a regular file: there is
// nothing to cut, and the record goes there as to any file.
TEST(Operacije, AnIzlazDatThatIsNoRegularFileTakesTheRecord) {
    struct Target {
        const char *what;
        // Makes izlaz.dat at `path`; returns a descriptor that reads what
        // reaches it, and one more to close afterwards (or -1).
        std::function<std::pair<int, int>(const std::string &path)> make;
    };
    const Target targets[] = {
        {"a symbolic link to a terminal",
         [](const std::string &path) {
             int master = -1, slave = -1;
             if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
                 return std::pair{-1, -1};
             termios t;
             tcgetattr(slave, &t);
             // Without this the terminal's output processing could turn each "\n" into "\r\n", and
             // the record would arrive ending in "\r\r\n".
             t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
             tcsetattr(slave, TCSANOW, &t);
             if (symlink(ttyname(slave), path.c_str()) != 0)
                 return std::pair{-1, -1};
             fcntl(master, F_SETFL, O_NONBLOCK);
             // The slave is handed back open so that the program's close is not the last one and
             // the terminal is not hung up before it is drained.
             return std::pair{master, slave};
         }},
        {"a FIFO with a reader",
         [](const std::string &path) {
             if (mkfifo(path.c_str(), 0666) != 0)
                 return std::pair{-1, -1};
             // A non-blocking open for reading succeeds at once without a writer. The reader has
             // to exist before the program starts, or a plain open for writing would wait for one.
             return std::pair{open(path.c_str(), O_RDONLY | O_NONBLOCK), -1};
         }},
    };
    for (const Target &target : targets) {
        SCOPED_TRACE(target.what);
        TempDir dir;
        write_file(dir.file("ulaz.dat"), "3 4\n");
        auto [reader, other] = target.make(dir.file("izlaz.dat"));
        ASSERT_GE(reader, 0);
        RunOptions o;
        o.cwd = dir.path;
        RunResult r = run(program("operacije"), o);
        // The program has exited by now, so everything it wrote is waiting; 66 bytes are few
        // enough to be held without a reader at work.
        std::string got = drain(reader);
        close(reader);
        if (other >= 0)
            close(other);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(got, "       27.000000      240.000000    2.000000E-01        1.732051\r\n");
    }
}

// With descriptor 0 closed, the program's first open may be given that number, and the run must
// still succeed.
TEST(Operacije, NoStandardInputIsNeeded) {
    TempDir dir;
    write_file(dir.file("ulaz.dat"), "3 4\n");
    RunOptions o;
    o.cwd = dir.path;
    o.stdin_kind = Stdin::closed;
    RunResult r = run(program("operacije"), o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace
