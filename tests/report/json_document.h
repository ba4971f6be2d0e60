// The report's JSON documents as the tests read them, with nlohmann's reader.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grmaint::reportTest {

// The document's value, or nothing (with the reason in `error`) when the
// text is not exactly one valid JSON document. A name given twice in one
// object makes the document invalid too: a reader may keep either value.
std::optional<nlohmann::json> parseJson(std::string_view text, std::string* error = nullptr);

// The bytes of a JSON string. The report writes every byte above 127 as
// \u0080 to \u00FF, which the reader gives back as UTF-8; this undoes that.
// Throws for a value that is no string or holds a character above U+00FF.
std::string bytesOf(const nlohmann::json& text);

// The record numbers of a set member {count, ranges, complete}, one by one;
// a test failure when its runs are not all there or do not add up to count.
std::vector<long> recordNumbersOf(const nlohmann::json& set);

}  // namespace grmaint::reportTest
