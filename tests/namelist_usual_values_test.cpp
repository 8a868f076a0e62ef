// The namelist READ takes the usual real value and the usual subscript in
// one pass; every other text goes to the general scan.  Each random deck
// here is read twice: as drawn, and with every plain value written
// "1*value" and every subscript of digits "(+digits)", which the general
// scan alone takes and which mean the same.  The two READs must leave the
// same status and the same bytes in every variable, over decks with nulls,
// repeats, quoted texts, pairs, comments, bad numbers, bad and
// out-of-range subscripts, unknown names, too many values and records
// that end anywhere between the tokens, near and far from each value.
// Some decks are also read from a file, whose records lie one after
// another in the unit's buffer and end with LF or CR LF.
#include <string.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run.h"
#include "unitio/unitio.h"

namespace {

struct Store {
    double d[6];
    real4 x[6];
    int4 n[4];
    real4 c[2];
    char t[5];
    int4 flag;
    double dd;  // a name that begins as "d" does
    Store() { memset(this, 0x5a, sizeof *this); }
};

io_namelist *group_of(Store &s) {
    io_namelist *g = io_namelist_create("grp", 3);
    io_namelist_add(g, "d", 1, io_kind_real8, s.d, 6, 0);
    io_namelist_add(g, "x", 1, io_kind_real4, s.x, 6, 0);
    io_namelist_add(g, "n", 1, io_kind_int4, s.n, 4, 0);
    io_namelist_add(g, "c", 1, io_kind_complex8, s.c, 1, 0);
    io_namelist_add(g, "t", 1, io_kind_text, s.t, 1, 5);
    io_namelist_add(g, "flag", 4, io_kind_logical, &s.flag, 1, 0);
    io_namelist_add(g, "dd", 2, io_kind_real8, &s.dd, 1, 0);
    return g;
}

// One token of a deck, as drawn and as the general scan alone takes it.
struct Token {
    std::string drawn, general;
    bool breakable;  // a record may end after it
};

struct DeckDrawer {
    std::mt19937_64 rng;
    std::vector<Token> tokens;
    bool clean;  // only what reads without error, but for too many values

    explicit DeckDrawer(uint64_t seed) : rng(seed), clean(seed % 2 == 0) {}
    size_t below(size_t n) { return size_t(rng() % n); }
    template <size_t N> const char *pick(const char *const (&from)[N]) { return from[below(N)]; }
    void add(const std::string &drawn, const std::string &general, bool breakable = true) {
        tokens.push_back({drawn, general, breakable});
    }
    void add(const std::string &same) { add(same, same); }

    std::string number() {
        char text[64];
        int decades = clean ? 60 : 90;
        double magnitude = std::pow(10.0, double(int(below(size_t(decades))) - decades / 2) +
                                              double(below(1000)) / 1000.0);
        double v = below(2) ? -magnitude : magnitude;
        switch (below(clean ? 8 : 10)) {
        case 0: snprintf(text, sizeof text, "%.17g", v); break;
        case 1: snprintf(text, sizeof text, "%.9g", v); break;
        case 2: snprintf(text, sizeof text, "%.3f", v); break;
        case 3: snprintf(text, sizeof text, "%.25e", v); break;  // a run of 32 or more
        case 6: snprintf(text, sizeof text, "%lld", (long long)(rng() % 100000) - 50000); break;
        case 5: snprintf(text, sizeof text, "%.17E", v); break;
        case 4: snprintf(text, sizeof text, "%.6gD%d", double(below(9) + 1), int(below(80)) - 40); break;
        case 7: return pick({"-0", "0", ".5", "5.", "+.5e+2", "0000000000000000000000000000001.5"});
        default: return pick({"1e400", "1e39", "-1e39", "1e-50", "-0", "0", ".5", "5.", "+.5e+2", "1.5x",
                              "1.5(", "1.5)", "1.5'", "1.5!c", "1..5", "e5", "+", "-", ".", "1e", "1e+",
                              "0x10", "16#F", "1,5", "1;5", "T", ".true.", "F", "NaN", "inf", "Infinity",
                              "abc", "0000000000000000000000000000001.5"});
        }
        return text;
    }
    void value() {
        switch (clean ? 2 + below(10) : below(12)) {
        case 0: add(","); return;                      // a null
        case 1: add(pick({"2*", "3*", "1*"})); return;  // nulls by a repeat
        case 2: {
            std::string v = number();
            add(std::string(clean ? "1*" : pick({"2*", "7*", "0*", "-1*"})) + v);
            return;
        }
        case 3:
            if (!clean) {
                add(pick({"'a''b'", "\"q\"", "'text!'", "'1.5'"}));
                return;
            }
            [[fallthrough]];
        case 4:
            if (!clean) {
                add(pick({"(1,2)", "( 1.5 , -2 )", "(1,)", "(3.5e1,4)"}));
                return;
            }
            [[fallthrough]];
        default: {
            std::string v = number();
            add(v, "1*" + v);
            return;
        }
        }
    }
    // A subscript, or none; true when what follows its ")" makes the name
    // no assignment, so that the name, the subscript and the first value
    // run together into one value, which is left as drawn.
    bool subscript() {
        if (below(3) == 0)
            return false;
        int k = clean ? 1 + int(below(2)) : int(below(9));  // 0, 7 and 8 out of range for some
        std::string digits = std::to_string(k);
        if (below(8) == 0)
            digits = "00" + digits;
        if (!clean && below(20) == 0)
            digits = "1234567890";
        const char *before = pick({"(", "(", "( "});
        std::string after = clean ? pick({")", " )"}) : pick({")", ")", " )", ")x", "))", " 2)", ")!"});
        bool runs_on = after != ")" && after != " )";
        if (!clean && below(30) == 0) {
            std::string odd = std::string("(") + pick({"+3", "-1", "a", "", "3.0", "16#2"}) + after;
            add(odd, odd, false);
            return runs_on;
        }
        std::string drawn = before + digits + after;
        add(drawn, runs_on ? drawn : before + ("+" + digits) + after, false);
        return runs_on;
    }
    void assignment() {
        std::string name = clean ? pick({"d", "D", "x", "X", "dd", "Dd"})
                                 : pick({"d", "D", "x", "X", "n", "c", "t", "flag", "dd", "Dd", "d", "d", "x", "zz"});
        add(name, name, false);
        bool scalar = name.size() == 2;
        // A clean assignment fits its variable: a scalar takes one value,
        // an array at most three from its first or second element on.
        bool runs_on = clean && scalar ? false : subscript();
        // "(1)=" is a bad subscript: the "=" runs on from its ")".
        std::string equals = clean ? pick({" = ", " ="}) : pick({" = ", "=", " =", "= "});
        add(equals, equals, below(6) == 0);
        size_t values = !clean ? 1 + below(5) : scalar ? 1 : 1 + below(3);
        for (size_t i = 0; i < values; ++i) {
            value();
            if (i == 0 && runs_on)
                tokens.back().general = tokens.back().drawn;
            add(pick({", ", " ", ",", ",  ", " , ", "\t", " ! note\n"}));
        }
    }
    std::vector<std::string> records(bool general, size_t *length) {
        std::vector<std::string> out{" &GRP"};
        std::string line;
        for (const Token &t : tokens) {
            const std::string &text = general ? t.general : t.drawn;
            if (text == " ! note\n") {
                out.push_back(line + " ! note");
                line.clear();
                continue;
            }
            line += text;
            if (t.breakable && below(4) == 0) {
                out.push_back(line);
                line.clear();
            }
        }
        out.push_back(line + " /");
        *length = 0;
        for (const std::string &r : out)
            *length = std::max(*length, r.size());
        return out;
    }
};

struct Outcome {
    int4 status;
    Store store;
};

// Reads the deck into `o`, whose bytes (padding too) were set before.
void read_deck(const std::vector<std::string> &records, size_t length, Outcome &o) {
    std::string memory;
    for (const std::string &r : records)
        memory += r + std::string(length - r.size(), ' ');
    io_namelist *g = group_of(o.store);
    io_trap(io_trap_error | io_trap_end);
    o.status = io_read_namelist_internal(memory.data(), int4(length), int4(records.size()), g);
    io_namelist_free(g);
}

// Reads the deck from a file into `o`, as read_deck does.
void read_deck_file(const std::string &path, const std::vector<std::string> &records, const char *line_end,
                    Outcome &o) {
    std::string bytes;
    for (const std::string &r : records)
        bytes += r + line_end;
    test::write_file(path, bytes);
    io_namelist *g = group_of(o.store);
    io_trap(io_trap_error);
    ASSERT_EQ(io_open(21, path.data(), int4(path.size())), 0);
    io_trap(io_trap_error | io_trap_end);
    o.status = io_read_namelist(21, g);
    io_close(21, io_keep);
    io_namelist_free(g);
}

TEST(NamelistUsualValues, RandomDecksLeaveWhatTheGeneralScanLeaves) {
    test::TempDir dir;
    std::string path = dir.file("deck.nml");
    int errors = 0, fine = 0;
    for (uint64_t seed = 1; seed <= 20000; ++seed) {
        DeckDrawer drawer(seed);
        // Now and then a deck long enough to fill the unit's buffer a few times.
        size_t assignments = seed % 64 == 0 ? 120 : 1 + drawer.below(4);
        for (size_t i = 0; i < assignments; ++i)
            drawer.assignment();
        // The same record ends for both: the drawer's choices are replayed.
        DeckDrawer replay_for_drawn = drawer, replay_for_general = drawer;
        size_t drawn_length, general_length;
        std::vector<std::string> drawn = replay_for_drawn.records(false, &drawn_length);
        std::vector<std::string> general = replay_for_general.records(true, &general_length);
        // Records of different lengths in the two decks: each padded to its
        // longest, and sometimes far beyond, so that values stand both near
        // and far from their record's end.
        size_t pad = drawer.below(3) == 0 ? 40 : 0;
        Outcome a, b;
        read_deck(drawn, drawn_length + pad, a);
        read_deck(general, general_length + pad, b);
        std::string deck;
        for (const std::string &r : drawn)
            deck += r + "|";
        for (const std::string &r : general)
            deck += r + "#";
        ASSERT_EQ(a.status, b.status) << "seed " << seed << ": " << deck;
        ASSERT_EQ(memcmp(&a.store, &b.store, sizeof a.store), 0) << "seed " << seed << ": " << deck;
        if (seed % 4 == 0) {
            Outcome f;
            read_deck_file(path, drawn, drawer.below(2) ? "\r\n" : "\n", f);
            ASSERT_EQ(f.status, b.status) << "seed " << seed << " from a file: " << deck;
            ASSERT_EQ(memcmp(&f.store, &b.store, sizeof f.store), 0) << "seed " << seed << " from a file: " << deck;
        }
        (a.status ? errors : fine) += 1;
    }
    // Both outcomes are common, so both were compared.
    EXPECT_GT(errors, 2000);
    EXPECT_GT(fine, 2000);
}

}  // namespace

namespace {

// Records of an internal file lie one after another with nothing between
// them: a value at the end of one is followed in memory by the next, which
// must not run on into it.  Records of 48 characters, so that the bytes
// after the value are read in place.
struct AbuttingCase {
    const char *what;
    const char *name, *value, *next;  // "NAME =  ...value" ends its record; the next begins with `next`
    int4 status;
    double d0, d1;
};

const AbuttingCase abutting_cases[] = {
    {"digits follow", "D", "1.5", "25 /", 0, 1.5, 25},
    {"a point follows", "D", "1.5", ".5 /", 0, 1.5, 0.5},
    {"an exponent follows", "D", "1.5", "e3 /", io_error_invalid_real, 1.5, -1},
    {"a repeat mark follows", "D", "15", "*2 /", io_error_zero_repeat, 15, -1},
    {"a separator follows", "D", "1.5", ",2 /", 0, 1.5, 2},
    {"a real4 value", "X", "1.5", "25 /", 0, -1, -1},
};

TEST(NamelistUsualValues, AValueAtARecordsEndEndsThere) {
    const size_t length = 48;
    for (const AbuttingCase &c : abutting_cases) {
        SCOPED_TRACE(c.what);
        std::string head = std::string(c.name) + " =";
        std::string records[3] = {" &GRP", head + std::string(length - head.size() - strlen(c.value), ' ') + c.value,
                                  c.next};
        std::string memory;
        for (const std::string &r : records)
            memory += r + std::string(length - r.size(), ' ');
        Outcome o;
        o.store.d[0] = o.store.d[1] = -1;
        io_namelist *g = group_of(o.store);
        io_trap(io_trap_error | io_trap_end);
        int4 status = io_read_namelist_internal(memory.data(), int4(length), 3, g);
        io_namelist_free(g);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(o.store.d[0], c.d0);
        EXPECT_EQ(o.store.d[1], c.d1);
        if (c.name[0] == 'X') {
            EXPECT_EQ(o.store.x[0], 1.5f);
            EXPECT_EQ(o.store.x[1], 25.0f);
        }
    }
}

}  // namespace
