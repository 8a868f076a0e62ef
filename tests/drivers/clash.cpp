// clash: a program that defines, for its own use, every name that the
// library once defined globally besides its entry points (the same
// functions with the same parameter types, the same variables), and
// then runs a statement.  It links only if the library keeps its own
// names to itself; it prints "statement 7 own error message" and the
// sum of two values read from standard input.
#include <stddef.h>
#include <stdint.h>

#include "unitio/unitio.h"

// Types of the same names as the library's internal ones, so that the
// functions below have the same signatures.
struct Connection {};
struct DecimalSignificand {};
struct FileIdentity {};
struct FpSaved {};
struct Int32Decoder {};
struct RealDecoder {};
enum ConnectionKind { kind_other };
enum Direction { direction_other };
enum FileAccess { access_other };
enum StatementKind { kind_none };
enum WriteOutcome { outcome_other };

// Variables.
int statement = 7;
Connection *console_in;
Connection *console_out;
Connection *connection_table[3];
char error_unit_name[8];
bool stdin_interactive;
bool termination_in_progress;
volatile int intrinsic_marker;
int scaled_powers_of_five;

// Functions, with the parameter types of the library's former ones.
const char *error_message(int) { return "own error message"; }
void abandon_closes() {}
uint32_t binary64_to_real4_bits(uint64_t) { return 0; }
void close_all_connections() {}
void close_connection(Connection *) {}
Connection *connect_implicitly(int, Direction) { return nullptr; }
double cos_outcome(double) { return 0; }
bool decimal_to_binary64_bits(const DecimalSignificand *, int, uint64_t *) { return false; }
int decode_int32(const char *, size_t, int32_t *) { return 0; }
int decode_real4(const char *, size_t, float *) { return 0; }
void end_console_line(Connection *) {}
void end_list_input(Connection *) {}
void enter_write_state(Connection *) {}
int fill_input_buffer(Connection *) { return 0; }
Connection *find_connection(int) { return nullptr; }
void finish_input_record(Connection *) {}
void flush_output(Connection *) {}
void fp_setup() {}
bool fp_trap_handler(int) { return false; }
void free_connection(Connection *) {}
void *grow_storage(void *, size_t, size_t) { return nullptr; }
void int32_decoder_feed(Int32Decoder *, const char *, size_t) {}
int int32_decoder_finish(const Int32Decoder *, int32_t *) { return 0; }
void int32_decoder_start(Int32Decoder *) {}
int int4_text(int32_t, char *) { return 0; }
void lay_out_statement(Connection *) {}
Connection *new_connection(ConnectionKind) { return nullptr; }
const char *next_command_line_word() { return nullptr; }
int next_input_char(Connection *) { return 0; }
void *plat_alloc(size_t) { return nullptr; }
void plat_close(int) {}
int plat_cut(int, int64_t) { return 0; }
bool plat_exists(const char *) { return false; }
void plat_exit(int) {}
void plat_fp_clear_flags() {}
void plat_fp_enable_traps() {}
void plat_fp_hold(FpSaved *) {}
void plat_fp_install_handler(bool (*)(int)) {}
void plat_fp_restore(const FpSaved *) {}
int64_t plat_fp_truncate_int64(double) { return 0; }
bool plat_identity_of_handle(int, FileIdentity *) { return false; }
bool plat_identity_of_name(const char *, FileIdentity *) { return false; }
bool plat_is_console(int) { return false; }
int plat_open_device(const char *, int *) { return 0; }
int plat_open_file(const char *, bool, FileAccess, int *) { return 0; }
void plat_prepare_process() {}
void plat_quick_exit(int) {}
long plat_read(int, char *, size_t) { return 0; }
bool plat_register_exit_routine(void (*)()) { return false; }
void plat_release(void *) {}
bool plat_seek(int, int64_t) { return false; }
int plat_write(int, const char *, size_t) { return 0; }
void plat_write_ignoring_errors(int, const char *, size_t) {}
double pow_outcome(double, double) { return 0; }
void put_file_bytes(Connection *, const char *, size_t) {}
size_t read_console_line(Connection *, char *, size_t) { return 0; }
void read_list_item(Connection *, float *) {}
int real4_text(float, char *) { return 0; }
void real_decoder_feed(RealDecoder *, const char *, size_t) {}
int real_decoder_finish(const RealDecoder *, float *) { return 0; }
void real_decoder_start(RealDecoder *) {}
void report_write_outcome(WriteOutcome) {}
Connection *resolve_unit(int, Direction) { return nullptr; }
void rt_io_error(int, StatementKind) {}
extern "C" void rt_report_error(int, const char *, size_t, int) {}
double sin_outcome(double) { return 0; }
double sqrt_outcome(double) { return 0; }
void start_list_input(Connection *) {}

static real4 a, b;

int4 unitio_main(void) {
    const char *own = error_message(0);
    int4 own_length = 0;
    while (own[own_length])
        ++own_length;
    io_begin_read(io_unit_star_in);
    io_get_real4(&a);
    io_get_real4(&b);
    io_end_read();
    io_begin_write(io_unit_star_out);
    io_put_text("statement", 9);
    io_put_int4(statement);
    io_put_text(own, own_length);
    io_put_real4(static_cast<real4>(static_cast<double>(a) + b));
    io_end_write();
    return 0;
}
