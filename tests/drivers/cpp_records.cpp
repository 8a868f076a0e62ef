// The C++ forms of unformatted, direct and stream statements, each
// once, into the files a.bin (unformatted), d.bin (direct), t.txt
// (formatted direct) and s.bin (stream); what it reads back it writes
// to the console, list-directed.
#include <array>

#include "unitio/unitio.hpp"

using namespace unitio::literals;

int4 unitio_main(void) {
    int4 n = 258;
    real4 x = 1.5f;
    unitio::real8 d{-2.5};
    std::array<int4, 3> ints{1, 2, 3};
    unitio::real8 reals[2] = {{1.0}, {2.0}};
    unitio::text<2> t;

    unitio::open(10, "a.bin", io_form_unformatted | io_convert_big_endian);
    unitio::write(10, unitio::unformatted) << n << x << d << "ab" << true << ints << reals;
    unitio::write(10, unitio::unformatted);
    unitio::rewind(10);
    int4 m = 0;
    bool b = false;
    std::array<int4, 3> back{};
    unitio::read(10, unitio::unformatted) >> m >> x >> d >> t >> b >> back;
    unitio::write(unitio::console) << m << x << d << t << b << back;
    unitio::status s = unitio::read(10, unitio::unformatted, unitio::on_error) >> m;
    unitio::write(unitio::console) << s.code();

    unitio::open(11, "d.bin", io_form_unformatted, unitio::recl(8));
    unitio::write(11, unitio::rec(2)) << n << x;
    unitio::read(11, unitio::rec(2)) >> m;
    unitio::write(unitio::console) << m;

    unitio::open(12, "t.txt", 0, unitio::recl(6));
    unitio::write(12, unitio::rec(2), "(I4/F6.2)"_fmt) << n << x;
    unitio::write(12, unitio::rec(1), std::string_view("(A)")) << "first";
    unitio::read(12, unitio::rec(3), "(F6.2)"_fmt) >> x;
    unitio::write(unitio::console) << x;

    unitio::open(13, "s.bin", io_form_unformatted | io_access_stream);
    unitio::write(13, unitio::pos(3)) << "xy" << n;
    unitio::read(13, unitio::pos(5)) >> m;
    unitio::write(unitio::console) << m;
    s = unitio::read(13, unitio::pos(0), unitio::on_end) >> m;
    unitio::write(unitio::console) << s.code();
    return 0;
}
