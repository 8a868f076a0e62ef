// The child of bench_write_once: one process that writes COUNT real4
// values once and ends, so that everything the writing costs the process
// (its page faults, the memory it holds at its peak) shows in what the
// kernel counts for it.
//
//   write_once WRITER PATH COUNT
//
// WRITER is one of
//   unitio_one_statement  io_put_real4 of every value in one WRITE on a
//                         unit connected to PATH;
//   tight_records         the same records made straight in a 1024-byte
//                         buffer written to PATH whenever it is full;
//   values_only           the values made and added up, nothing written:
//                         the floor under both.
// COUNT is a multiple of four, so that both write whole records.  At its
// very end the process writes "peak_resident_kb N" to standard output:
// the most memory it held at once (VmHWM), which the kernel's own count
// for a child (ru_maxrss) does not give here, since that also takes in
// the memory of the parent that spawned it.
//
// The values are made as they are written, so that the process holds
// nothing in proportion to COUNT of its own: value k comes from a fixed
// permutation of the integers below 2^29, which gives no value twice for
// any COUNT up to 2^29; half of the values are negative, and their
// magnitudes run from 1e-5 to about 4e4, in fixed form from 1 up and in
// exponent form below.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <bit>

#include "tight_record.h"
#include "unitio/unitio.h"

namespace {

constexpr uint32_t low_bits = 0x3727C5AC;  // the bits of 1e-5f
constexpr uint32_t mask = (uint32_t(1) << 29) - 1;

// Each step (a multiplication by an odd number, an exclusive or with a
// right shift) is one to one on the integers below 2^29.
uint32_t permuted(uint32_t k) {
    uint32_t x = (k * 0x9E3779B1u) & mask;
    x ^= x >> 15;
    x = (x * 0x85EBCA77u) & mask;
    x ^= x >> 13;
    x = (x * 0xC2B2AE3Du) & mask;
    x ^= x >> 16;
    return x;
}

float value(uint32_t k) {
    uint32_t x = permuted(k);
    return std::bit_cast<float>((x & 1) << 31 | (low_bits + (x >> 1)));
}

constexpr int unit = 30;

void unitio_one_statement(const char *path, uint32_t count) {
    io_open(unit, path, static_cast<int4>(strlen(path)));
    io_begin_write(unit);
    for (uint32_t k = 0; k < count; ++k)
        io_put_real4(value(k));
    io_end_write();
}

void tight_records(const char *path, uint32_t count) {
    bench::BlockFile out(path);
    for (uint32_t k = 0; k < count; k += 4) {
        float record[4] = {value(k), value(k + 1), value(k + 2), value(k + 3)};
        bench::put_tight_record(out, record);
    }
}

void values_only(const char *, uint32_t count) {
    uint32_t sum = 0;
    for (uint32_t k = 0; k < count; ++k)
        sum += std::bit_cast<uint32_t>(value(k));
    volatile uint32_t kept = sum;
    (void)kept;
}

// Registered before the library starts, so that it runs after the
// library's exit routine has closed the unit.
void report_peak_resident() {
    char line[128];
    if (FILE *f = fopen("/proc/self/status", "r")) {
        while (fgets(line, sizeof line, f))
            if (strncmp(line, "VmHWM:", 6) == 0)
                printf("peak_resident_kb %lld\n", strtoll(line + 6, nullptr, 10));
        fclose(f);
    }
}

[[noreturn]] void usage() {
    fputs("usage: write_once unitio_one_statement|tight_records|values_only PATH COUNT\n", stderr);
    exit(2);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4)
        usage();
    char *end;
    unsigned long long count = strtoull(argv[3], &end, 10);
    if (*end != '\0' || count % 4 != 0 || count > mask + 1ull)
        usage();
    using Writer = void (*)(const char *, uint32_t);
    Writer writer = strcmp(argv[1], "unitio_one_statement") == 0 ? unitio_one_statement
                    : strcmp(argv[1], "tight_records") == 0       ? tight_records
                    : strcmp(argv[1], "values_only") == 0         ? values_only
                                                                  : nullptr;
    if (!writer)
        usage();
    atexit(report_peak_resident);
    unitio_set_command_line(1, argv);  // no command-line words for the library
    rt_startup();
    writer(argv[2], static_cast<uint32_t>(count));
    exit(0);  // the library's exit routine closes the unit
}
