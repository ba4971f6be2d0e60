// Fixed records built from their fields, for the programs that make games
// (the generators of demo and benchmark games, the tests): each value padded
// with blanks to the width of its field, in the field order of a layout.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace grmaint::records {

// Fields padded with blanks to their widths and joined into one record; the
// fields after the values given are blank. More values than fields, or a
// value longer than its field, is an error of the caller
// (std::invalid_argument): a record cut to fit would hide it.
std::string record(std::span<const std::size_t> widths,
                   std::initializer_list<std::string_view> values);

}  // namespace grmaint::records
