// Unformatted sequential records: the bytes of every item kind in both
// byte orders, the markers and subrecords, files made by hand, READ and
// its errors, BACKSPACE, ENDFILE, a record taken back, records on a
// device, and writes that really fail (a full tmpfs, a file-size limit).
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/records.h"
#include "support/run.h"
#include "support/script.h"
#include "unitio/unitio.h"

using namespace test;

namespace {

std::string be(uint64_t v, int n) {
    std::string s = le(v, n);
    return std::string(s.rbegin(), s.rend());
}
std::string marker(int32_t v, bool big) {
    return big ? be(static_cast<uint32_t>(v), 4) : le(static_cast<uint32_t>(v), 4);
}
// A record of one subrecord.
std::string record(const std::string &data, bool big = false) {
    int32_t n = static_cast<int32_t>(data.size());
    return marker(n, big) + data + marker(n, big);
}

const std::string unformatted = "open 10 unformatted a.bin";
const std::string big_endian = "open 10 unformatted|big a.bin";

struct ItemCase {
    const char *name;
    std::vector<std::string> items;
    std::string little, big;  // the record's data in each order
};

class ItemBytes : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ItemBytes, AreTheItemsOwnInEitherOrder) {
    const ItemCase &c = GetParam();
    for (bool big : {false, true}) {
        TempDir dir;
        std::vector<std::string> commands = {big ? big_endian : unformatted, "wu 10"};
        commands.insert(commands.end(), c.items.begin(), c.items.end());
        commands.push_back("ew");
        RunResult r = records(dir, commands);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(read_file(dir.file("a.bin")), record(big ? c.big : c.little, big)) << big;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, ItemBytes,
    ::testing::Values(
        ItemCase{"int4", {"i 5", "i -2"}, le(5, 4) + le(0xFFFFFFFE, 4), be(5, 4) + be(0xFFFFFFFE, 4)},
        ItemCase{"logical", {"l 7", "l 0"}, le(1, 4) + le(0, 4), be(1, 4) + be(0, 4)},
        ItemCase{"real4", {"r 1.5"}, le(0x3FC00000, 4), be(0x3FC00000, 4)},
        ItemCase{"real8", {"d -2.5"}, le(0xC004000000000000, 8), be(0xC004000000000000, 8)},
        ItemCase{"text", {"t abc", "t "}, "abc", "abc"},
        ItemCase{"empty", {}, "", ""},
        ItemCase{"int4_array", {"a4 3"}, le(0, 4) + le(1, 4) + le(2, 4),
                 be(0, 4) + be(1, 4) + be(2, 4)},
        ItemCase{"real8_array", {"a8 2"}, le(0, 8) + le(0x3FF0000000000000, 8),
                 be(0, 8) + be(0x3FF0000000000000, 8)},
        ItemCase{"byte_array", {"a1 3 z"}, "zzz", "zzz"},
        ItemCase{"mixed", {"i 1", "t xy", "d 1"}, le(1, 4) + "xy" + le(0x3FF0000000000000, 8),
                 be(1, 4) + "xy" + be(0x3FF0000000000000, 8)},
        ItemCase{"int2", {"i2 258", "i2 -2"}, le(0x0102, 2) + le(0xFFFE, 2),
                 be(0x0102, 2) + be(0xFFFE, 2)},
        ItemCase{"int8", {"i8 -2", "i8 4294967296"}, le(0xFFFFFFFFFFFFFFFE, 8) + le(1ull << 32, 8),
                 be(0xFFFFFFFFFFFFFFFE, 8) + be(1ull << 32, 8)},
        ItemCase{"complex8", {"c8 1.5 -2"}, le(0x3FC00000, 4) + le(0xC0000000, 4),
                 be(0x3FC00000, 4) + be(0xC0000000, 4)},
        ItemCase{"complex16", {"c16 1 -2.5"}, le(0x3FF0000000000000, 8) + le(0xC004000000000000, 8),
                 be(0x3FF0000000000000, 8) + be(0xC004000000000000, 8)},
        // Each array call gives the bytes of its item calls.
        ItemCase{"int2_array", {"k2 3"}, le(0, 2) + le(1, 2) + le(2, 2), be(0, 2) + be(1, 2) + be(2, 2)},
        ItemCase{"int4_array_call", {"k4 2"}, le(0, 4) + le(1, 4), be(0, 4) + be(1, 4)},
        ItemCase{"int8_array", {"k8 2"}, le(0, 8) + le(1, 8), be(0, 8) + be(1, 8)},
        ItemCase{"real4_array", {"kr4 2"}, le(0, 4) + le(0x3F800000, 4), be(0, 4) + be(0x3F800000, 4)},
        ItemCase{"real8_array_call", {"kr8 2"}, le(0, 8) + le(0x3FF0000000000000, 8),
                 be(0, 8) + be(0x3FF0000000000000, 8)},
        ItemCase{"complex8_array", {"kc8 1"}, le(0, 4) + le(0x3F800000, 4),
                 be(0, 4) + be(0x3F800000, 4)},
        ItemCase{"complex16_array", {"kc16 1"}, le(0, 8) + le(0x3FF0000000000000, 8),
                 be(0, 8) + be(0x3FF0000000000000, 8)},
        ItemCase{"empty_arrays", {"k8 0", "kc16 -1"}, "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The int2, int8 and complex items and their array calls read back what
// they wrote, in either byte order; an input array that meets the
// record's end keeps the elements before it and stops with F6952.
TEST(UnformattedRecords, OtherItemKindsReadBackAndAnArrayStopsAtTheRecordsEnd) {
    for (const std::string &open : {unformatted, big_endian}) {
        TempDir dir;
        RunResult r = records(dir, {open, "wu 10", "i2 -300", "i8 -5000000000", "c8 1.5 -2",
                                    "c16 0.25 4", "ew", "wu 10", "k2 3", "k8 2", "kc16 2", "ew",
                                    "wu 10", "k8 2", "ew", "rewind 10", "ru 10", "gi2", "gi8", "gc8",
                                    "gc16", "er", "ru 10", "gk2 3", "gk8 2", "gkc16 2", "er",
                                    "trap 1", "ru 10", "gk8 3", "er"});
        EXPECT_EQ(r.err, "") << open;
        EXPECT_EQ(r.out, "i2 -300\ni8 -5000000000\nc8 1.5 -2\nc16 0.25 4\n"
                         "k2 3 3\nk8 2 1\nkc16 2 6\n"
                         "k8 3 0\ngk8 status 6952\ner status 6952\n")
            << open;
    }
}

// Records around the sizes where the layout changes (the transfer buffer's
// 1024 bytes, a write straight from the item, the subrecord limit of 100
// set for the test) are written as such and read back whole.
TEST(UnformattedRecords, OfEverySizeThatChangesTheLayoutReadBackWhole) {
    const std::vector<int> sizes = {0, 1, 99, 100, 101, 199, 200, 201, 1019, 1020, 1024, 1025, 3000};
    TempDir dir;
    std::vector<std::string> commands = {unformatted};
    for (int n : sizes)
        commands.insert(commands.end(), {"wu 10", "a1 " + std::to_string(n) + " q", "i " + std::to_string(n), "ew"});
    commands.push_back("rewind 10");
    for (int n : sizes)
        commands.insert(commands.end(), {"ru 10", "gt " + std::to_string(n), "gi", "er"});
    commands.insert(commands.end(), {"trap 2", "ru 10", "er"});
    RunResult r = records(dir, commands, {"UNITIO_SUBRECORD_LIMIT=100"});
    EXPECT_EQ(r.err, "");
    std::string expected;
    for (int n : sizes)
        expected += "t '" + std::string(static_cast<size_t>(n), 'q') + "'\ni " + std::to_string(n) + "\n";
    EXPECT_EQ(r.out, expected + "ru status -1\ner status -1\n");

    // The file, subrecord by subrecord, as it is laid out.
    std::string file = read_file(dir.file("a.bin"));
    std::string built;
    for (int n : sizes) {
        std::string data = std::string(static_cast<size_t>(n), 'q') + le(static_cast<uint32_t>(n), 4);
        size_t at = 0;
        int index = 0;
        do {
            size_t piece = std::min<size_t>(100, data.size() - at);
            bool last = at + piece == data.size();
            int32_t len = static_cast<int32_t>(piece);
            built += marker(last ? len : -len, false) + data.substr(at, piece) +
                     marker(index == 0 ? len : -len, false);
            at += piece;
            ++index;
        } while (at < data.size());
    }
    EXPECT_EQ(file, built);
}

TEST(UnformattedRecords, ARecordOfSubrecordsIsLaidOutAsTheUsualLayout) {
    TempDir dir;
    RunResult r = records(dir, {unformatted, "wu 10", "a1 25 x", "ew", "wu 10", "a1 20 y", "ew"},
                          {"UNITIO_SUBRECORD_LIMIT=10"});
    EXPECT_EQ(r.err, "");
    std::string x(10, 'x'), y(10, 'y');
    EXPECT_EQ(read_file(dir.file("a.bin")),
              marker(-10, false) + x + marker(10, false) + marker(-10, false) + x +
                  marker(-10, false) + marker(5, false) + "xxxxx" + marker(-5, false) +
                  marker(-10, false) + y + marker(10, false) + marker(10, false) + y +
                  marker(-10, false));
}

// Files made by hand byte by byte, in each order, read by a connection of
// that order: subrecords included.
TEST(UnformattedRecords, FilesMadeByHandInEitherOrderAreRead) {
    for (bool big : {false, true}) {
        TempDir dir;
        auto num = [&](uint64_t v, int n) { return big ? be(v, n) : le(v, n); };
        std::string file = record(num(42, 4) + num(0x3FC00000, 4) + num(0x4000000000000000, 8), big) +
                           marker(-3, big) + "abc" + marker(3, big) + marker(2, big) + "de" +
                           marker(-2, big) + record("", big);
        write_file(dir.file("a.bin"), file);
        RunResult r = records(dir, {big ? big_endian : unformatted, "ru 10", "gi", "gr", "gd", "er",
                                    "ru 10", "gt 5", "er", "ru 10", "er", "trap 2", "ru 10"});
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "i 42\nr 0x3fc00000\nd 0x4000000000000000\nt 'abcde'\nru status -1\n") << big;
    }
}

struct BadRecord {
    const char *name;
    std::string file;
    std::vector<std::string> reads;  // up to the call that fails, and its end call
    std::vector<std::string> after;  // what the unit does then
    std::string log;                 // trapped
    std::string number;
};

class UnformattedInput : public ::testing::TestWithParam<BadRecord> {};

// Each fault, reported (exit 1, the report naming READ and the file) and
// trapped (its status; the next statements go on as the header says).
TEST_P(UnformattedInput, FaultIsReportedOrTrapped) {
    const BadRecord &c = GetParam();
    {
        TempDir dir;
        write_file(dir.file("a.bin"), c.file);
        std::vector<std::string> commands = {unformatted};
        commands.insert(commands.end(), c.reads.begin(), c.reads.end());
        RunResult r = records(dir, commands);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, report(c.number, "READ", "a.bin"));
    }
    TempDir dir;
    write_file(dir.file("a.bin"), c.file);
    std::vector<std::string> commands = {unformatted};
    for (const std::string &read : c.reads) {
        if (read.rfind("ru", 0) == 0)
            commands.push_back("trap 3");
        commands.push_back(read);
    }
    // After it: the unit still serves, from where the header says.
    commands.insert(commands.end(), c.after.begin(), c.after.end());
    RunResult r = records(dir, commands);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UnformattedInput,
    ::testing::Values(
        // The rest of the record is passed over: the next READ takes the next.
        BadRecord{"item_beyond_the_record", record(le(7, 4) + "ab") + record(le(8, 4)),
                  {"ru 10", "gi", "gd", "er"}, {"ru 10", "gi", "er"},
                  "i 7\nd 0xbff0000000000000\ngd status 6952\ner status 6952\ni 8\n", "F6952"},
        BadRecord{"item_beyond_a_record_read_on", record(le(7, 4)) + record(le(8, 4)),
                  {"ru 10", "gi", "gi", "er"}, {"ru 10", "gi", "er"},
                  "i 7\ni -1\ngi status 6952\ner status 6952\ni 8\n", "F6952"},
        // A record that cannot be read leaves the unit at its start.
        BadRecord{"markers_that_disagree", le(4, 4) + le(9, 4) + le(5, 4), {"ru 10", "gi", "er"},
                  {"trap 1", "ru 10", "gi", "er"}, "i 9\ner status 6953\ni 9\ner status 6953\n",
                  "F6953"},
        BadRecord{"a_length_beyond_the_file", record(le(1, 4)) + le(1000, 4) + "xyz",
                  {"ru 10", "gi", "er", "ru 10", "er"}, {"backspace 10", "ru 10", "gi", "er"},
                  "i 1\nru status 6953\ner status 6953\ni 1\n", "F6953"},
        BadRecord{"a_negative_length_of_the_lowest", le(0x80000000, 4) + "abcdefgh",
                  {"ru 10", "er"}, {"trap 1", "ru 10", "er"},
                  "ru status 6953\ner status 6953\nru status 6953\ner status 6953\n", "F6953"},
        BadRecord{"a_file_ending_inside_a_marker", record(le(3, 4)) + std::string("\x01\x00", 2),
                  {"ru 10", "er", "ru 10", "er"}, {"rewind 10", "ru 10", "gi", "er"},
                  "ru status 6953\ner status 6953\ni 3\n", "F6953"},
        BadRecord{"a_file_ending_inside_the_data", record(le(3, 4)) + le(8, 4) + "abc",
                  {"ru 10", "er", "ru 10", "gi", "er"}, {"rewind 10", "ru 10", "gi", "er"},
                  "ru status 6953\ni -1\ngi status 6953\ner status 6953\ni 3\n", "F6953"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UnformattedInput, TheEndOfTheDataIsF6501) {
    TempDir dir;
    write_file(dir.file("a.bin"), record(le(1, 4)));
    RunResult r = records(dir, {unformatted, "ru 10", "er", "ru 10"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report("F6501", "READ", "a.bin"));
    r = records(dir, {unformatted, "ru 10", "er", "trap 2", "ru 10", "er", "trap 3", "ru 10",
                      "backspace 10", "backspace 10", "ru 10", "gi", "er"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "ru status -1\ner status -1\nru status 6405\ni 1\n");
}

// BACKSPACE goes back over whole records by their trailing markers,
// subrecords included; a WRITE there cuts the file after its record.
TEST(UnformattedPositioning, BackspaceRewindEndfileAndAWriteAfterThem) {
    TempDir dir;
    RunResult r = records(dir,
                          {unformatted, "wu 10", "i 1", "a1 25 a", "ew", "wu 10", "i 2", "a1 7 b", "ew",
                           "wu 10", "i 3", "a1 31 c", "ew", "backspace 10", "backspace 10", "ru 10",
                           "gi", "er", "ru 10", "gi", "er", "backspace 10", "backspace 10",
                           "backspace 10", "backspace 10", "ru 10", "gi", "er", "wu 10", "i 9", "ew",
                           "rewind 10", "ru 10", "gi", "er", "ru 10", "gi", "er", "trap 2", "ru 10",
                           "er"},
                          {"UNITIO_SUBRECORD_LIMIT=10"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "i 2\ni 3\ni 1\ni 1\ni 9\nru status -1\ner status -1\n");
    r = records(dir, {unformatted, "ru 10", "er", "endfile 10", "rewind 10", "ru 10", "gi", "er",
                      "trap 2", "ru 10"});
    EXPECT_EQ(r.out, "i 1\nru status -1\n");
    EXPECT_EQ(read_file(dir.file("a.bin")).size(), 8u * 3 + 29);  // 4 + 25 bytes in 3 subrecords
}

TEST(UnformattedPositioning, BackspaceOverAMarkerThatLiesIsF6953) {
    TempDir dir;
    write_file(dir.file("a.bin"), record(le(1, 4)) + le(4, 4) + le(2, 4) + le(6, 4));
    RunResult r = records(dir, {"open 10 unformatted|append a.bin", "trap 1", "backspace 10",
                                "trap 1", "backspace 10", "rewind 10", "ru 10", "gi", "er"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "backspace status 6953\nbackspace status 6953\ni 1\n");
}

TEST(UnformattedStatements, OfTheWrongFormAreF6950) {
    TempDir dir;
    struct {
        std::vector<std::string> commands;
        std::string statement;
    } cases[] = {
        {{unformatted, "w 10", "i 1", "ew"}, "WRITE"},
        {{unformatted, "rl 10", "er"}, "READ"},
        {{unformatted, "wf 10 (I5)"}, "WRITE"},
        {{"open 10 0 a.bin", "wu 10"}, "WRITE"},
        {{"open 10 0 a.bin", "ru 10"}, "READ"},
        {{"open 10 0 a.bin", "w 10", "a4 1"}, "WRITE"},
    };
    for (const auto &c : cases) {
        RunResult r = records(dir, c.commands);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, report("F6950", c.statement, "a.bin")) << c.commands.back();
    }
}

// The fields added to io_inquiry lie after those it had, as the README
// says: a program built against the older structure finds its fields
// where they were.
static_assert(offsetof(io_inquiry, name) == 32 && offsetof(io_inquiry, form) == 292 &&
              sizeof(io_inquiry) == 328);

TEST(UnformattedOpen, ContradictoryOptionsAreF6412) {
    TempDir dir;
    for (std::string options : {"direct", "stream", "big", "unformatted|lf", "lf|big"}) {
        RunResult r = records(dir, {"trap 1", "open 10 " + options + " a.bin", "inq 10"});
        EXPECT_EQ(r.out, "open status 6412\ninq form=0 access=0 recl=0 next=0 pos=0 size=0\n")
            << options;
    }
    RunResult r = records(dir, {"open 10 unformatted a.bin", "inq 10", "wu 10", "i 1", "ew", "inq 10",
                                "open 10 0 a.bin", "inq 10"});
    EXPECT_EQ(r.out,
              "inq form=4096 access=0 recl=0 next=0 pos=0 size=0\n"
              "inq form=4096 access=0 recl=0 next=0 pos=0 size=12\n"
              "inq form=0 access=0 recl=0 next=0 pos=0 size=12\n");
}

// On a device the record is held until its end call and written whole;
// ERR is standard error, where the test sees the bytes.
TEST(UnformattedRecords, OnADeviceAreHeldAndWrittenWhole) {
    TempDir dir;
    RunResult r = records(dir, {"open 10 unformatted ERR", "wu 10", "a1 25 x", "ew", "wu 10", "ew"},
                          {"UNITIO_SUBRECORD_LIMIT=10"});
    std::string x(10, 'x');
    EXPECT_EQ(r.err, marker(-10, false) + x + marker(10, false) + marker(-10, false) + x +
                         marker(-10, false) + marker(5, false) + "xxxxx" + marker(-5, false) +
                         record(""));
    EXPECT_EQ(r.exit_code, 0);
}

// A statement that never ends, or is left by a trapped failure, leaves
// nothing of its record: the leading marker already out is cut off again.
TEST(UnformattedRecords, AStatementNotFinishedIsTakenBack) {
    TempDir dir;
    RunResult r = records(dir, {unformatted, "wu 10", "i 1", "ew", "wu 10", "a1 5000 z"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "\r\nrun-time error F6932: WRITE(a.bin)\r\n- statement not ended\r\n");
    EXPECT_EQ(read_file(dir.file("a.bin")), record(le(1, 4)));
}

// A record whose write fails after its leading marker went out, and the
// cut that takes it back fails too: the cut is owed, the report says so,
// and the next statement on the unit (trapped) or its close at the end
// of the run (untrapped) makes it, so that no record follows a torn one.
TEST(UnformattedRecords, ATakeBackWhoseCutFailsIsOwedAndMadeBeforeAnythingMore) {
    for (bool trapped : {false, true}) {
        TempDir dir;
        std::vector<std::string> c = {unformatted, "wu 10", "i 1", "ew"};
        if (trapped)
            c.push_back("trap 1");
        // The second write from here is the 5000 bytes, straight from the item.
        c.insert(c.end(), {"fault write ENOSPC 2", "wu 10", "a1 5000 c", "ew", "wu 10", "i 2", "ew"});
        RunResult r = records(dir, c, {"UNITIO_FAULT=ftruncate/1:EIO"});
        if (trapped) {
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, "a1 status 6421\new status 6421\n");
            EXPECT_EQ(read_file(dir.file("a.bin")), record(le(1, 4)) + record(le(2, 4)));
        } else {
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_EQ(r.err, "\r\nrun-time error F6421: WRITE(a.bin)\r\n- no space left on device; "
                             "the torn record could not be cut off: cut of the file failed: "
                             "input/output error\r\n");
            EXPECT_EQ(read_file(dir.file("a.bin")), record(le(1, 4)));
        }
    }
}

// A small file system: the disk fills in the middle of a record written
// through the buffer.  Untrapped, the file ends at its last whole record;
// trapped, the record is taken back, and made again once room is made.
struct SmallDisk {
    TempDir dir;
    std::string path;
    bool mounted = false;
    explicit SmallDisk(int kilobytes) {
        path = dir.file("disk");
        mkdir(path.c_str(), 0777);
        std::string size = "size=" + std::to_string(kilobytes) + "k";
        mounted = geteuid() == 0 && mount("tmpfs", path.c_str(), "tmpfs", 0, size.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted)
            umount2(path.c_str(), MNT_DETACH);
    }
};

// Whole records of `n` data bytes each, however many the file holds.
void expect_whole_records(const std::string &file, size_t n) {
    ASSERT_EQ(file.size() % (n + 8), 0u) << file.size();
    for (size_t at = 0; at < file.size(); at += n + 8)
        ASSERT_EQ(file.substr(at, n + 8),
                  record(std::string(n - 4, 'r') + file.substr(at + 4 + n - 4, 4)));
}

// `count` records of `n` data bytes; trapped, each made again once after
// `freed` is removed (with a name: a retry).
std::vector<std::string> many_records(int count, size_t n, bool trapped,
                                      const std::string &freed = "") {
    std::vector<std::string> c = {"open 10 unformatted disk/a.bin"};
    for (int i = 0; i < count; ++i) {
        if (trapped)
            c.push_back("trap 1");
        c.insert(c.end(), {"wu 10", "a1 " + std::to_string(n - 4) + " r", "i " + std::to_string(i), "ew"});
        if (trapped && !freed.empty())
            c.push_back("retry 5 " + freed);
    }
    return c;
}

// The records numbered 0 to count - 1 of `n` data bytes, each once.
std::string numbered_records(int count, size_t n) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += record(std::string(n - 4, 'r') + le(static_cast<uint32_t>(i), 4));
    return s;
}

TEST(UnformattedFaults, AFullDiskLeavesWholeRecordsOnly) {
    for (bool trapped : {false, true}) {
        SmallDisk disk(64);
        if (!disk.mounted)
            GTEST_SKIP() << "needs root to mount a small file system";
        RunResult r = records(disk.dir, many_records(200, 700, trapped));
        std::string file = read_file(disk.path + "/a.bin");
        expect_whole_records(file, 700);
        EXPECT_GT(file.size(), 0u);
        if (trapped) {
            EXPECT_NE(r.out.find("ew status 6422"), std::string::npos);
        } else {
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_EQ(r.err.substr(0, 38), "\r\nrun-time error F6422: WRITE(disk/a.b");
        }
    }
}

// Room made on the full disk after a failure: the statement made again
// writes its record once, and every record is there once, in order.
TEST(UnformattedFaults, AFullDiskFreedBetweenAttemptsLosesAndDoublesNothing) {
    SmallDisk disk(64);
    if (!disk.mounted)
        GTEST_SKIP() << "needs root to mount a small file system";
    std::vector<std::string> c = many_records(60, 700, true, "disk/pad");
    c.insert(c.begin(), "make disk/pad 40000");
    RunResult r = records(disk.dir, c);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("status 6422"), std::string::npos);
    EXPECT_EQ(read_file(disk.path + "/a.bin"), numbered_records(60, 700));
}

// A file-size limit at an odd size: a write is cut short inside a record
// (the 5000-byte one goes straight from its item).
TEST(UnformattedFaults, AFileSizeLimitCutsAWriteShortAndTheRecordIsTakenBack) {
    for (size_t n : {100u, 5000u}) {
        for (bool trapped : {false, true}) {
            TempDir dir;
            std::vector<std::string> c = many_records(n == 100 ? 200 : 8, n, trapped);
            c[0] = "open 10 unformatted a.bin";
            RunResult r = records(dir, c, {}, [] {
                rlimit l{10007, 10007};
                setrlimit(RLIMIT_FSIZE, &l);
            });
            std::string file = read_file(dir.file("a.bin"));
            expect_whole_records(file, n);
            if (!trapped) {
                EXPECT_EQ(r.exit_code, 1);
                EXPECT_EQ(r.err, "\r\nrun-time error F6422: WRITE(a.bin)\r\n- write of the file "
                                 "failed: file too large\r\n");
            } else {
                EXPECT_NE(r.out.find(" status 6422"), std::string::npos);
            }
        }
    }
}

}  // namespace

namespace {

// The C++ statements make the calls of C: the files hold the bytes the C
// calls make, and the values read back are those written.
TEST(CppStatements, OfEveryFormMakeTheBytesOfTheCCalls) {
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path;
    RunResult r = run(driver("cpp_records"), o);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    std::string data = be(258, 4) + be(0x3FC00000, 4) + be(0xC004000000000000, 8) + "ab" + be(1, 4) +
                       be(1, 4) + be(2, 4) + be(3, 4) + be(0x3FF0000000000000, 8) +
                       be(0x4000000000000000, 8);
    EXPECT_EQ(read_file(dir.file("a.bin")), record(data, true) + record("", true));
    EXPECT_EQ(read_file(dir.file("d.bin")), std::string(8, '\0') + le(258, 4) + le(0x3FC00000, 4));
    EXPECT_EQ(read_file(dir.file("t.txt")), "first \r\n 258  \r\n  1.50\r\n");
    EXPECT_EQ(read_file(dir.file("s.bin")), std::string(2, '\0') + "xy" + le(258, 4));
    // Read back: the first record's values, 6952 for an item beyond the
    // empty record, record 2, the formatted record 3, the stream's int4,
    // and the end of the stream.
    EXPECT_EQ(r.out, "        258        1.500000       -2.5000000000000000abT           1\r\n"
                     "          2           3\r\n       6952\r\n        258\r\n"
                     "       1.500000\r\n        258\r\n         -1\r\n");
}

}  // namespace

namespace {

// A real record beyond 2^31 - 9 bytes, written, read back and passed
// over by BACKSPACE: opt-in, for it takes 2.2 GB of disk and a minute
// (UNITIO_LARGE_TESTS=1 ctest -R ARealRecord).
TEST(UnformattedLarge, ARealRecordOf2200000000BytesIsTwoSubrecords) {
    if (!getenv("UNITIO_LARGE_TESTS"))
        GTEST_SKIP() << "opt-in: set UNITIO_LARGE_TESTS=1";
    TempDir dir;
    const long long total = 2200000000ll, first = 2147483639ll, second = total - first;
    RunResult r = records(dir, {"open 10 unformatted big.bin", "wu 10", "big 2200000000", "ew",
                                "rewind 10", "ru 10", "gbig 2200000000", "er", "backspace 10",
                                "ru 10", "gi", "er"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "big ok\ni 50462976\n");  // the bytes 0 1 2 3
    int fd = open(dir.file("big.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    struct stat st;
    fstat(fd, &st);
    EXPECT_EQ(st.st_size, total + 16);
    auto marker_at = [&](long long at) {
        int32_t v = 0;
        EXPECT_EQ(pread(fd, &v, 4, at), 4);
        return v;
    };
    EXPECT_EQ(marker_at(0), -first);
    EXPECT_EQ(marker_at(4 + first), first);
    EXPECT_EQ(marker_at(8 + first), second);
    EXPECT_EQ(marker_at(12 + total), -second);
    close(fd);
}

}  // namespace
