// The targets of the formatted WRITE benchmarks and the library's side of
// them: /dev/null through a unit connected once for the whole run, or a
// fresh file per pass through the values (the unit reconnected to the
// other of two files, as an output statement on an existing file first
// cuts it), and the path the peer writes to for each.
#ifndef BENCH_WRITE_TARGETS_H
#define BENCH_WRITE_TARGETS_H

#include <stddef.h>

#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "unitio/unitio.h"

namespace bench {

enum Target { to_file, to_null };

inline int4 put_item(int4 v) { return io_put_int4(v); }
inline int4 put_item(real4 v) { return io_put_real4(v); }
inline int4 put_item(double v) { return io_put_real8(v); }

// Records of `fields` items, one formatted statement each.
template <size_t fields> struct WriteTargets {
    WriteTargets(int4 null_unit, int4 file_unit) : null_unit(null_unit), file_unit(file_unit) {}

    int4 null_unit;  // connected to /dev/null once, for the whole run
    int4 file_unit;  // reconnected to a fresh file per pass
    std::string unit_files[2], peer_file;            // in the temporary directory
    const std::string *unit_file_in_use = nullptr;   // the one of unit_files connected last
    unsigned reconnections = 0;

    void make_files() {
        unit_files[0] = temp_file("unit_a.dat");
        unit_files[1] = temp_file("unit_b.dat");
        peer_file = temp_file("peer.dat");
    }

    // The unit of the target, connected to a fresh file for `to_file`.
    int4 unit_for(Target target) {
        if (target == to_null)
            return null_unit;
        unit_file_in_use = &unit_files[reconnections++ % 2];
        io_open(file_unit, unit_file_in_use->data(), static_cast<int4>(unit_file_in_use->size()));
        return file_unit;
    }

    const char *peer_path(Target target) const {
        return target == to_null ? "/dev/null" : peer_file.c_str();
    }

    // The bytes that `writer` gives a file: for the library the unit is
    // closed after it, so that every byte has reached the file.
    std::string unit_output(void (*writer)(Target)) {
        writer(to_file);
        io_close(file_unit, io_keep);
        return read_whole_file(*unit_file_in_use);
    }
    std::string peer_output(void (*writer)(Target)) const {
        writer(to_file);
        return read_whole_file(peer_file);
    }

    template <typename Value>
    void unitio_records(Target target, std::string_view format, const std::vector<Value> &values) {
        int4 unit = unit_for(target);
        for (size_t i = 0; i < values.size(); i += fields) {
            io_begin_write_formatted(unit, format.data(), static_cast<int4>(format.size()));
            for (size_t k = 0; k < fields; ++k)
                put_item(values[i + k]);
            io_end_write();
        }
    }
};

}  // namespace bench

#endif
