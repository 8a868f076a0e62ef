#include "support/script.h"

#include "unitio/internal.h"

using namespace unitio::detail;

namespace test {

std::string report(const std::string &number, const std::string &statement,
                   const std::string &unit_name) {
    return "\r\nrun-time error " + number + ": " + statement + "(" + unit_name + ")\r\n- " +
           error_message(std::stoi(number.substr(1))) + "\r\n";
}

std::string report_no_statement(const std::string &number) {
    return "\r\nrun-time error " + number + "\r\n- " + error_message(std::stoi(number.substr(1))) +
           "\r\n";
}

}  // namespace test
